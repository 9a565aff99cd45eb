// A result status that an organiser's entries or start list carries over on an entry. The editors
// show it on the coach's own entry as read; it is never offered, and choosing any entry status
// replaces it (the writer refuses to write it).
const resultStatusLabels: Readonly<Record<string, string>> = {
  DNS: "DNS · не стартовал (из файла)",
  DSQ: "DSQ · дисквалифицирован (из файла)",
  DNF: "DNF · не финишировал (из файла)",
};

/** The status drop-down's option for a result status read from a file; nothing for any other status. */
export function ReadStatusOption({ status }: { status: string | undefined }) {
  const label = status === undefined ? undefined : resultStatusLabels[status];
  if (label === undefined) return null;
  return (
    <option value={status} disabled>
      {label}
    </option>
  );
}
