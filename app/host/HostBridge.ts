// The desktop host defines both globals before any page script runs; nothing else in the
// interface touches them.
declare global {
  interface Window {
    __KVILTA_HOST__?: unknown;
    __kviltaInvoke?: (command: string, args: object, options?: unknown) => Promise<unknown>;
  }
}

export const HostBridge = {
  isPresent(): boolean {
    return window.__KVILTA_HOST__ === true;
  },

  /**
   * Resolves with the command's success value; rejects with the host's failure text. Bytes go
   * and come back as Uint8Array values, which the host carries apart from the JSON text.
   */
  invoke(command: string, args: object = {}, options?: unknown): Promise<unknown> {
    return window.__kviltaInvoke!(command, args, options);
  },
};
