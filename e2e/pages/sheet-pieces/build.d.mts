/** Builds build/e2e/sheet-pieces/ once per process. */
export function buildSheetPieces(): Promise<unknown>;
