import { HostBridge } from "./HostBridge.ts";

export interface LaunchFile {
  name: string;
  bytes: Uint8Array;
}

/** The file named on the desktop command line; null when there is none. Rejects with the host's text. */
export async function requestLaunchFile(): Promise<LaunchFile | null> {
  const answer = await HostBridge.invoke("launch_file");
  if (answer === null) return null;
  const [name, bytes] = answer as [string, Uint8Array | number[]];
  return { name, bytes: bytes instanceof Uint8Array ? bytes : Uint8Array.from(bytes) };
}

/** Dispatched at the window by the desktop host when a later start has handed over its file. */
export const launchEvent = "kvilta:launch";

/**
 * Runs `callback` with the launch file each time the host hands one over while the page is open;
 * returns what stops listening.
 */
export function onLaunchFile(callback: (file: Promise<LaunchFile | null>) => void): () => void {
  const listener = () => callback(requestLaunchFile());
  window.addEventListener(launchEvent, listener);
  return () => window.removeEventListener(launchEvent, listener);
}
