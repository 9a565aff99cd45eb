import { StrictMode } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { HostBridge } from "./host/HostBridge.ts";
import { loadEditor, loadModule, type Editor } from "./loader.ts";

export const desktopTitle = "Квилта — редактор заявок";

/** Exactly `legacy=1` chooses the classic editor. */
export function chooseEditor(search: string): Editor {
  return new URLSearchParams(search).get("legacy") === "1" ? "legacy" : "sheet";
}

/**
 * The offline cache serves the web edition only, and only over HTTPS. Any failure of this step is
 * one console warning: it never stops the editor from mounting.
 */
export function registerOfflineCache(hostPresent: boolean, protocol: string, nav: Navigator): void {
  if (hostPresent || protocol !== "https:" || !("serviceWorker" in nav)) return;
  const unavailable = () => console.warn("Офлайн-режим недоступен.");
  try {
    // Reading serviceWorker throws in a sandboxed frame; register may throw before it returns.
    nav.serviceWorker.register("/sw.js").catch(unavailable);
  } catch {
    unavailable();
  }
}

declare global {
  interface Window {
    __kviltaTest?: { loadModule: typeof loadModule; nativeSave: () => Promise<typeof import("./core/nativeSave.ts")> };
  }
}

/** Mounts the chosen editor into #root; until it has loaded, the page stays empty. */
export async function boot(): Promise<void> {
  const hostPresent = HostBridge.isPresent();
  if (hostPresent) document.title = desktopTitle;
  const editor = chooseEditor(location.search);
  const loading = loadEditor(editor);
  registerOfflineCache(hostPresent, location.protocol, navigator);
  // End-to-end tests reach the module loader and the save bridge through this. Only their build
  // (mode e2e) has it: elsewhere the condition is false at build time and the code is left out.
  if (import.meta.env.MODE === "e2e" && new URLSearchParams(location.search).has("e2e")) {
    window.__kviltaTest = { loadModule, nativeSave: () => import("./core/nativeSave.ts") };
  }
  const { RootView, prepared } = await loading;
  const root = createRoot(document.getElementById("root")!);
  // Drawn in this task rather than a later one. The sheet loads the team section through the
  // loader handed to it here, so no screen imports the loader that imports it.
  flushSync(() =>
    root.render(
      <StrictMode>
        <RootView prepared={prepared} loadTeam={() => loadModule("team")} />
      </StrictMode>,
    ),
  );
}
