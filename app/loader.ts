// Interface modules loaded on first use. Each import brings its own style sheet and the modules it
// needs; the module runs only after its style sheets have loaded, and a style sheet or script that
// fails to load makes the whole load fail. The browser keeps every loaded module, so a second load
// requests nothing again. These imports are meant to split: the start-up script holds none of
// these modules (the core is a chunk of its own, vite.config.ts), and a static import that undid
// one would fail the build.
const modules = {
  core: () => import("./core/index.ts"),
  sheet: () => import("./sheet-entry/index.tsx"),
  legacy: () => import("./legacy-entry/index.tsx"),
  team: () => import("./TeamManager/index.tsx"),
};

export type ModuleName = keyof typeof modules;

export function loadModule<Name extends ModuleName>(name: Name): ReturnType<(typeof modules)[Name]> {
  return modules[name]() as ReturnType<(typeof modules)[Name]>;
}

export type Editor = "sheet" | "legacy";

/** The editor's module with the core started and the stored draft read, ready to mount. */
export async function loadEditor(editor: Editor) {
  // The core starts as soon as its module is there, while the editor's may still be loading; the
  // draft is read as soon as the editor's module is there, while the core may still be starting.
  const module = loadModule(editor);
  const [{ RootView }, prepared] = await Promise.all([
    module,
    module.then((loaded) => loaded.prepare()),
    loadModule("core").then((core) => core.loadCore()),
  ]);
  return { RootView, prepared };
}
