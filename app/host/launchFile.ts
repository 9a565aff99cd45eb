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
