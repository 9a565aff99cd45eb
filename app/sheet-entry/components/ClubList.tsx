import { Pencil, Plus, Trash2 } from "lucide-react";
import type { Club } from "../../core/index.ts";
import { clubRowDetail } from "../derive.ts";

export interface ClubListProps {
  clubs: Club[];
  /** Id of the current club, marked in the list. */
  currentId: string | undefined;
  onChoose: (clubId: string) => void;
  onEdit: (clubId: string) => void;
  onRemove: (club: Club) => void;
  onCreate: () => void;
}

export function ClubList({ clubs, currentId, onChoose, onEdit, onRemove, onCreate }: ClubListProps) {
  return (
    <>
      <h2 className="sg-panel-title">Команды</h2>
      <p className="sg-panel-lead">Выберите команду для заявки или создайте новую.</p>
      {clubs.length > 0 && (
        <ul className="sg-rows">
          {clubs.map((club) => (
            <li key={club.id} className={club.id === currentId ? "sg-row sg-row-current" : "sg-row"}>
              <button
                type="button"
                className="sg-row-main"
                aria-current={club.id === currentId || undefined}
                onClick={() => onChoose(club.id)}
              >
                <span className="sg-row-name">{club.name}</span>
                <span className="sg-row-detail">{clubRowDetail(club)}</span>
              </button>
              <button
                type="button"
                className="kv-icon-button"
                aria-label={`Редактировать команду ${club.name}`}
                onClick={() => onEdit(club.id)}
              >
                <Pencil size={16} aria-hidden="true" />
              </button>
              <button
                type="button"
                className="kv-icon-button kv-danger"
                aria-label={`Убрать из заявки ${club.name}`}
                onClick={() => onRemove(club)}
              >
                <Trash2 size={16} aria-hidden="true" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <button type="button" className="kv-button" onClick={onCreate}>
        <Plus size={16} aria-hidden="true" />
        Создать команду
      </button>
    </>
  );
}
