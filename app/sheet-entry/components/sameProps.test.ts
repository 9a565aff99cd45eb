import { describe, expect, it } from "vitest";
import { sameProps } from "./sameProps.ts";

type Props = { counts: readonly number[]; label: string; onPick?: () => void };
const sameList = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((n, i) => n === b[i]);
const same = sameProps<Props>({ counts: sameList });
const pick = () => {};

describe("sameProps", () => {
  it.each([
    ["a new list of the same content", { counts: [1, 2], label: "a" }, { counts: [1, 2], label: "a" }, true],
    ["a changed item", { counts: [1, 2], label: "a" }, { counts: [1, 3], label: "a" }, false],
    ["another prop changed", { counts: [1], label: "a" }, { counts: [1], label: "b" }, false],
    ["a prop added", { counts: [1], label: "a" }, { counts: [1], label: "a", onPick: pick }, false],
    ["a prop gone", { counts: [1], label: "a", onPick: pick }, { counts: [1], label: "a" }, false],
    ["a new function", { counts: [1], label: "a", onPick: pick }, { counts: [1], label: "a", onPick: () => {} }, false],
  ] as const)("%s", (_, before, after, expected) => {
    expect(same(before, after)).toBe(expected);
  });
});
