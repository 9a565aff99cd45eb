// Types of the Node face (copied beside it by scripts/build-wasm).
export * from "../../core/wasm/node";
