import { defineConfig } from "vitest/config";

export default defineConfig({
  test: {
    include: ["app/**/*.test.{ts,tsx}", "site/**/*.test.{ts,js}", "scripts/**/*.test.ts"],
    environment: "node",
  },
});
