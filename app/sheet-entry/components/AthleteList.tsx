import { ClipboardPaste, Pencil, Plus, Trash2 } from "lucide-react";
import { useState } from "react";
import type { Athlete } from "../../core/index.ts";
import { fullName, personName } from "../../draft/names.ts";
import { athleteRowDetail } from "../derive.ts";
import { RosterPaste } from "./RosterPaste.tsx";

export interface AthleteListProps {
  /** The current club's name; null without a club. */
  clubName: string | null;
  athletes: Athlete[];
  /** Id of the current athlete, marked in the list. */
  currentId: string | undefined;
  onChoose: (athleteId: string) => void;
  onEdit: (athleteId: string) => void;
  onRemove: (athleteId: string) => void;
  onAdd: () => void;
  /** Adds the athletes of rows pasted from a table to the current club. */
  onPasteRows?: (athletes: Athlete[]) => void;
  /** A .csv file's text. */
  readTableFile?: (file: File) => Promise<string>;
}

export function AthleteList({
  clubName,
  athletes,
  currentId,
  onChoose,
  onEdit,
  onRemove,
  onAdd,
  onPasteRows,
  readTableFile,
}: AthleteListProps) {
  const [pasting, setPasting] = useState(false);
  return (
    <>
      <h2 className="sg-panel-title">Спортсмены</h2>
      <p className="sg-panel-lead">{clubName ?? "Сначала создайте команду"}</p>
      {athletes.length > 0 && (
        <ul className="sg-rows">
          {athletes.map((athlete) => (
            <li key={athlete.id} className={athlete.id === currentId ? "sg-row sg-row-current" : "sg-row"}>
              <button
                type="button"
                className="sg-row-main"
                aria-current={athlete.id === currentId || undefined}
                onClick={() => onChoose(athlete.id)}
              >
                <span className="sg-row-name">{fullName(athlete)}</span>
                <span className="sg-row-detail">{athleteRowDetail(athlete)}</span>
              </button>
              <button
                type="button"
                className="kv-icon-button"
                aria-label={`Редактировать спортсмена ${personName(athlete)}`}
                onClick={() => onEdit(athlete.id)}
              >
                <Pencil size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="kv-icon-button kv-danger"
                aria-label={`Убрать из заявки ${personName(athlete)}`}
                onClick={() => onRemove(athlete.id)}
              >
                <Trash2 size={16} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="kv-button" disabled={clubName === null} onClick={onAdd}>
        <Plus size={16} aria-hidden="true" />
        Добавить спортсмена
      </button>
      {onPasteRows && readTableFile && clubName !== null && !pasting && (
        <button type="button" className="kv-button" onClick={() => setPasting(true)}>
          <ClipboardPaste size={16} aria-hidden="true" />
          Вставить из таблицы
        </button>
      )}
      {onPasteRows && readTableFile && pasting && (
        <RosterPaste
          known={athletes}
          readFile={readTableFile}
          onClose={() => setPasting(false)}
          onAdd={(added) => {
            setPasting(false);
            onPasteRows(added);
          }}
        />
      )}
    </>
  );
}
