/** A comparison for memo: every prop the same as before, the named ones by content instead. */
export function sameProps<P extends object>(byContent: { [K in keyof P]?: (a: P[K], b: P[K]) => boolean }) {
  return (before: P, after: P) => {
    const keys = new Set([...Object.keys(before), ...Object.keys(after)]) as Set<keyof P>;
    for (const key of keys) {
      const same = byContent[key];
      if (!(same ? same(before[key], after[key]) : Object.is(before[key], after[key]))) return false;
    }
    return true;
  };
}
