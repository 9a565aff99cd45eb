// Under the team page: the team's rank lists with their loading and removal, and the copy of the
// base with its reminder.
import { Download, FileUp, Upload } from "lucide-react";
import { countLabel, formatDate } from "../../draft/names.ts";
import type { TeamStandardSet } from "../store.ts";
import { DeleteIcon, FileButton } from "./Controls.tsx";

export interface SeasonPanelProps {
  sets: readonly TeamStandardSet[];
  /** The reminder to save a copy, or "". */
  reminder: string;
  /** When the last copy was saved (ISO), if ever. */
  lastCopy?: string;
  /** The base has something to copy. */
  canSave: boolean;
  onStandardsFile: (file: File) => void;
  onRemoveSet: (set: TeamStandardSet) => void;
  onSaveCopy: () => void;
  onCopyFile: (file: File) => void;
}

export function SeasonPanel(props: SeasonPanelProps) {
  return (
    <div className="tm-season">
      <section className="tm-season-part" aria-labelledby="tm-season-standards">
        <h2 id="tm-season-standards" className="tm-subtitle">
          Нормативы разрядов
        </h2>
        {props.sets.length === 0 ? (
          <p className="tm-season-text">
            Загрузите файл LENEX с нормативами разрядов: на карточках спортсменов появятся выполненные разряды.
          </p>
        ) : (
          <ul className="tm-season-sets">
            {props.sets.map((set) => (
              <li key={set.id}>
                <span className="tm-season-file">{set.file}</span>
                <span className="tm-small">
                  {`${countLabel(set.lists.length, ["список", "списка", "списков"])} · ${formatDate(set.importedAt.slice(0, 10))}`}
                </span>
                <DeleteIcon name={`Удалить нормативы «${set.file}»`} onClick={() => props.onRemoveSet(set)} />
              </li>
            ))}
          </ul>
        )}
        <div className="tm-row">
          <FileButton
            label="Загрузить нормативы"
            accept=".lef,.lxf,.xml"
            chooserName="Файл нормативов LENEX"
            icon={<Upload size={16} aria-hidden="true" />}
            onFile={props.onStandardsFile}
          />
        </div>
      </section>
      <section className="tm-season-part" aria-labelledby="tm-season-copy">
        <h2 id="tm-season-copy" className="tm-subtitle">
          Копия базы
        </h2>
        <p className={props.reminder ? "tm-season-text tm-season-reminder" : "tm-season-text"}>
          {props.reminder ||
            (props.lastCopy
              ? `Последняя копия базы сохранена ${formatDate(props.lastCopy.slice(0, 10))}.`
              : "Браузер может очистить своё хранилище, а с ним и результаты сезона. Копия базы хранится в отдельном файле.")}
        </p>
        <div className="tm-row">
          {props.canSave && (
            <button type="button" className="tm-button" onClick={props.onSaveCopy}>
              <Download size={16} aria-hidden="true" />
              Сохранить копию базы
            </button>
          )}
          <FileButton
            label="Восстановить из копии"
            accept=".gz,application/gzip"
            chooserName="Файл копии базы"
            icon={<FileUp size={16} aria-hidden="true" />}
            onFile={props.onCopyFile}
          />
        </div>
      </section>
    </div>
  );
}
