// Types of the Emscripten glue of the core module (copied beside it by scripts/build-wasm).
export interface LenexModuleOptions {
  locateFile?: (path: string, prefix: string) => string;
  wasmBinary?: ArrayBuffer | Uint8Array;
}

export default function createLenexModule(options?: LenexModuleOptions): Promise<unknown>;
