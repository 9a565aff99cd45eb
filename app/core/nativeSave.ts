import { HostBridge } from "../host/HostBridge.ts";

/**
 * Hands a finished file to the desktop host's save dialog or, in a browser, to a download.
 * Answers true when saved (always in a browser), false when the user cancelled the dialog;
 * a host failure rejects with the host's own text.
 */
export async function saveLenexFile(text: string, name: string): Promise<boolean> {
  if (HostBridge.isPresent()) {
    return (await HostBridge.invoke("save_lenex", { text, filename: name })) as boolean;
  }
  return download(new Blob([text], { type: "application/xml;charset=utf-8" }), name);
}

export async function saveLxfArchive(bytes: Uint8Array, name: string): Promise<boolean> {
  if (HostBridge.isPresent()) {
    return (await HostBridge.invoke("save_lenex_archive", { bytes, filename: name })) as boolean;
  }
  return download(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/zip" }), name);
}

/** A copy of the team database: the host's save dialog for copies, or a download. */
export async function saveTeamCopy(bytes: Uint8Array, name: string): Promise<boolean> {
  if (HostBridge.isPresent()) {
    return (await HostBridge.invoke("save_team_copy", { bytes, filename: name })) as boolean;
  }
  return download(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/gzip" }), name);
}

// The object address lives on for a while so that the browser has taken the content.
const releaseDelayMs = 1000;

// A link that cannot be activated is still removed, and the failure reaches the caller.
function download(blob: Blob, name: string): boolean {
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  document.body.append(link);
  try {
    link.click();
  } finally {
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), releaseDelayMs);
  }
  return true;
}
