import { boot } from "./bootstrap.tsx";

boot().catch((error: unknown) => {
  console.error(error);
});
