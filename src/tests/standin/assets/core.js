export async function loadCore() {
  const { instance } = await WebAssembly.instantiateStreaming(fetch("/assets/core.wasm"));
  return instance.exports;
}
