import { X } from "lucide-react";
import { useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";
import { formatDate, fullName } from "../../draft/names.ts";
import { filterCandidates, matchCandidates, type ImportRow } from "../matching.ts";
import type { TeamDatabase } from "../store.ts";

export interface MatchDialogProps {
  row: ImportRow;
  database: TeamDatabase;
  /** The row's current resolution: a card id, "new" or empty. */
  resolution: string;
  /** A card id, or "new" for a new card. */
  onChoose: (choice: string) => void;
  /** Closed without a choice. */
  onClose: () => void;
}

/** Assigns a file athlete to a team card by hand, or to a new card. */
export function MatchDialog({ row, database, resolution, onChoose, onClose }: MatchDialogProps) {
  const dialog = useRef<HTMLDialogElement>(null);
  const search = useRef<HTMLInputElement>(null);
  const [typed, setTyped] = useState("");
  const candidates = useMemo(() => matchCandidates(row, database), [row, database]);
  const shown = filterCandidates(candidates, typed);

  useEffect(() => {
    const element = dialog.current;
    if (element && !element.open) element.showModal();
    search.current?.focus();
    return () => element?.close();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    onClose();
  };

  return (
    <dialog
      ref={dialog}
      className="tm-match"
      aria-label="Сопоставить спортсмена"
      onKeyDown={onKeyDown}
      onCancel={(event) => event.preventDefault()}
    >
      <header className="tm-match-head">
        <h2 className="tm-match-title">Кому записать результаты?</h2>
        <button type="button" className="tm-link tm-match-close" aria-label="Закрыть" onClick={onClose}>
          <X size={20} aria-hidden="true" />
        </button>
      </header>
      <p className="tm-match-file">
        В файле — {fullName(row.person)}, {formatDate(row.person.birthDate)} · {row.club.name}
      </p>
      <input
        ref={search}
        type="search"
        className="tm-match-search"
        aria-label="Поиск по команде"
        placeholder="Фамилия, имя, дата рождения или клуб"
        value={typed}
        onChange={(event) => setTyped(event.target.value)}
      />
      {shown.length > 0 ? (
        <div className="tm-match-list">
          {shown.map(({ athlete, club }) => (
            <button
              key={athlete.id}
              type="button"
              className="tm-match-candidate"
              aria-pressed={athlete.id === resolution}
              onClick={() => onChoose(athlete.id)}
            >
              <span className="tm-match-name">
                {fullName(athlete)}
                <small>{club.name}</small>
              </span>
              <span className="tm-match-date">{formatDate(athlete.birthDate)}</span>
            </button>
          ))}
        </div>
      ) : (
        <p className="tm-match-empty">Совпадений нет. Попробуйте поиск по дате рождения.</p>
      )}
      <button type="button" className="tm-link tm-match-new" onClick={() => onChoose("new")}>
        Создать нового спортсмена
      </button>
    </dialog>
  );
}
