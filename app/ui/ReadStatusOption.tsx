// A result status that an organiser's entries or start list carries over on an entry. The editors
// show it on the coach's own entry as read; it is never offered, and choosing any entry status
// replaces it (the writer refuses to write it).
const resultStatusTitles: Readonly<Record<string, string>> = {
  DNS: "Не стартовал",
  DSQ: "Дисквалифицирован",
  DNF: "Не финишировал",
};

/** The status drop-down's option for a result status read from a file; nothing for any other status. */
export function ReadStatusOption({ status }: { status: string | undefined }) {
  const title = status === undefined ? undefined : resultStatusTitles[status];
  if (title === undefined) return null;
  return (
    <option value={status} title={`${title}: статус из файла, выберите статус заявки`} disabled>
      {status} · из файла
    </option>
  );
}
