// Rows copied from a spreadsheet, or a .csv file, into a club: a preview marks each row new, the
// same as a known athlete or wrong, before anything is added.
import { FileText } from "lucide-react";
import { useId, useMemo, useState } from "react";
import type { Athlete } from "../../core/index.ts";
import { formatDate, fullName } from "../../draft/names.ts";
import { addLabel, newAthletes, pasteSummary, readRoster, rowStatusText } from "../paste.ts";
import { BackLink, FileButton, PageHead } from "./Controls.tsx";

export interface PasteDialogProps {
  /** The club the athletes go to. */
  clubName: string;
  /** Every athlete already known, for the matching rules. */
  known: readonly Athlete[];
  /** The text of a .csv file, decoded. */
  readFile: (file: File) => Promise<string>;
  onCancel: () => void;
  onAdd: (athletes: Athlete[]) => void;
  /** Shown when a file cannot be read. */
  onError: (text: string) => void;
}

const genderText = (gender: string) => (gender === "M" ? "М" : gender === "F" ? "Ж" : "—");

export function PasteDialog({ clubName, known, readFile, onCancel, onAdd, onError }: PasteDialogProps) {
  const [text, setText] = useState("");
  const field = useId();
  const hint = useId();
  const table = useMemo(() => readRoster(text, known), [text, known]);
  const added = newAthletes(table);
  return (
    <div className="tm-page" data-page="paste">
      <BackLink onClick={onCancel}>К списку</BackLink>
      <PageHead heading="Вставить из таблицы" line={`В клуб «${clubName}»`} />
      <label className="tm-paste-label" htmlFor={field}>
        Строки из таблицы
      </label>
      <p id={hint} className="tm-small tm-paste-hint">
        Скопируйте в таблице столбцы: фамилия, имя, дата рождения или год, пол и, если есть, разряд. Строку с
        заголовками столбцов можно тоже скопировать.
      </p>
      <textarea
        id={field}
        className="tm-paste-field"
        aria-describedby={hint}
        rows={8}
        value={text}
        spellCheck={false}
        placeholder={"Иванова\tАнна\t06.05.2012\tЖ\tII"}
        onChange={(event) => setText(event.target.value)}
      />
      <div className="tm-tools">
        <FileButton
          label="Открыть файл .csv"
          accept=".csv,.txt,text/csv"
          chooserName="Файл таблицы .csv"
          icon={<FileText size={16} aria-hidden="true" />}
          onFile={(file) => void readFile(file).then(setText, () => onError("Не удалось прочитать файл таблицы."))}
        />
      </div>
      {table.rows.length > 0 && (
        <>
          <p className="tm-paste-summary" role="status">
            {pasteSummary(table)}
          </p>
          <table className="tm-table">
            <thead>
              <tr>
                <th scope="col">Строка</th>
                <th scope="col">Спортсмен</th>
                <th scope="col">Дата рождения</th>
                <th scope="col">Пол</th>
                <th scope="col">Разряд</th>
                <th scope="col">Итог</th>
              </tr>
            </thead>
            <tbody>
              {table.rows.map((row) => (
                <tr key={row.line} className={`tm-paste-${row.status}`}>
                  <td>{row.line}</td>
                  <td>{row.athlete ? fullName(row.athlete) : row.cells.slice(0, 2).filter(Boolean).join(" ")}</td>
                  <td>{row.athlete ? formatDate(row.athlete.birthDate) : "—"}</td>
                  <td>{row.athlete ? genderText(row.athlete.gender) : "—"}</td>
                  <td>{row.athlete?.license || "—"}</td>
                  <td>{rowStatusText(row)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </>
      )}
      <footer className="tm-footer">
        <button type="button" className="tm-button" onClick={onCancel}>
          Отмена
        </button>
        <span className="tm-spacer" />
        <button
          type="button"
          className="tm-button tm-button--primary"
          disabled={added.length === 0}
          onClick={() => onAdd(added)}
        >
          {addLabel(added.length)}
        </button>
      </footer>
    </div>
  );
}
