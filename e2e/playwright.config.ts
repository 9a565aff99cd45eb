import { existsSync } from "node:fs";
import { availableParallelism } from "node:os";
import { defineConfig } from "@playwright/test";

// Parallel checkouts on one machine can move the server with E2E_PORT.
const port = Number(process.env.E2E_PORT ?? 4317);
// The shared fixtures lie beside the checkout, or one level higher beside a worktree.
const fixtures = existsSync(new URL("../../shared/fixtures/", import.meta.url))
  ? "../shared/fixtures/"
  : "../../shared/fixtures/";

export default defineConfig({
  testDir: ".",
  testMatch: "*.spec.ts",
  // At most one browser a core: on a small machine more only makes every test slower.
  workers: Math.min(4, availableParallelism()),
  reporter: "list",
  // The longest tests walk every section through axe; a busy machine needs the room.
  timeout: 60_000,
  use: {
    baseURL: `http://127.0.0.1:${port}`,
    browserName: "chromium",
    launchOptions: {
      executablePath: "/usr/bin/chromium",
      args: ["--disable-background-networking", "--disable-component-update", "--no-first-run", "--disable-gpu"],
    },
  },
  webServer: {
    command: `node scripts/serve.mjs build/e2e/site ${port} --mount /__build/=build/ --mount /__fixtures/=${fixtures}`,
    cwd: "..",
    url: `http://127.0.0.1:${port}/`,
    reuseExistingServer: false,
    timeout: 10_000,
  },
});
