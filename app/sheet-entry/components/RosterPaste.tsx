// Athletes of the current club pasted from a spreadsheet or read from a .csv file: each row marked
// new, already in the club or wrong before any is added.
import { useId, useMemo, useRef, useState } from "react";
import type { Athlete } from "../../core/index.ts";
import { formatDate, fullName, newId } from "../../draft/names.ts";
import { addLabel, newAthletes, pasteSummary, readRoster, rowStatusText } from "../../TeamManager/paste.ts";

export interface RosterPasteProps {
  /** The club's athletes, for the matching rules. */
  known: readonly Athlete[];
  /** A .csv file's text. */
  readFile: (file: File) => Promise<string>;
  onAdd: (athletes: Athlete[]) => void;
  onClose: () => void;
}

export function RosterPaste({ known, readFile, onAdd, onClose }: RosterPasteProps) {
  const [text, setText] = useState("");
  const [failed, setFailed] = useState(false);
  const chooser = useRef<HTMLInputElement>(null);
  const field = useId();
  const table = useMemo(() => readRoster(text, known, newId), [text, known]);
  const added = newAthletes(table);
  return (
    <div className="sg-paste">
      <label className="sg-paste-label" htmlFor={field}>
        Строки из таблицы: фамилия, имя, дата рождения или год, пол, разряд
      </label>
      <textarea
        id={field}
        className="sg-paste-field"
        rows={5}
        value={text}
        spellCheck={false}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="sg-paste-tools">
        <button type="button" className="kv-button" onClick={() => chooser.current?.click()}>
          Открыть файл .csv
        </button>
        <input
          ref={chooser}
          type="file"
          hidden
          accept=".csv,.txt,text/csv"
          aria-label="Файл таблицы .csv"
          onChange={(event) => {
            const file = event.currentTarget.files?.[0];
            event.currentTarget.value = "";
            if (file)
              readFile(file).then(
                (read) => (setFailed(false), setText(read)),
                () => setFailed(true),
              );
          }}
        />
      </div>
      {failed && <p role="alert">Не удалось прочитать файл таблицы.</p>}
      {table.rows.length > 0 && (
        <>
          <p className="sg-paste-summary" role="status">
            {pasteSummary(table)}
          </p>
          <ul className="sg-paste-rows">
            {table.rows.map((row) => (
              <li key={row.line} className={`sg-paste-${row.status}`}>
                {`${row.line}. ${row.athlete ? `${fullName(row.athlete)}, ${formatDate(row.athlete.birthDate)}` : row.cells.slice(0, 2).filter(Boolean).join(" ")} — ${rowStatusText(row)}`}
              </li>
            ))}
          </ul>
        </>
      )}
      <div className="sg-paste-tools">
        <button type="button" className="kv-button" onClick={onClose}>
          Отмена
        </button>
        <button
          type="button"
          className="kv-button kv-button-primary"
          disabled={added.length === 0}
          onClick={() => onAdd(added)}
        >
          {addLabel(added.length)}
        </button>
      </div>
    </div>
  );
}
