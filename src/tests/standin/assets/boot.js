// Stand-in for the interface's bootstrap: finds the host, mounts, loads the core module.
import { loadCore } from "./core.js";

const HostBridge = {
  isPresent: () => window.__KVILTA_HOST__ === true,
  invoke: (command, args = {}, options) => window.__kviltaInvoke(command, args, options),
};
window.HostBridge = HostBridge;
if (HostBridge.isPresent()) document.title = "Квилта — редактор заявок";

const state = (window.standin = { mounted: false, core: null });
document.getElementById("root").textContent = "Стенд интерфейса";
state.mounted = true;
loadCore().then(
  (core) => (state.core = core.add(2, 3)),
  (error) => (state.core = String(error)),
);
