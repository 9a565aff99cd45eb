// Types of the Node face (copied beside it by scripts/build-site).
export * from "../../app/core/node";
