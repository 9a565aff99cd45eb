import { memo } from "react";
import type { Athlete } from "../../core/index.ts";
import { athleteNouns, countLabel, genderLetter, startNouns } from "../../draft/names.ts";
import { birthYear, personName, type AthleteSort, type ViewChange } from "../programme.ts";
import { AthleteSortSelect } from "./EventDetail.tsx";
import { ToolbarSearch } from "./Toolbar.tsx";
import "../entries.css";

export interface RosterProps {
  /** Athletes of the current club. */
  roster: readonly Athlete[];
  /** `foundAthletes`: the roster through the shared athlete search. */
  found: readonly Athlete[];
  /** The id of `currentAthlete`, empty when there is none. */
  currentAthleteId: string;
  athleteQuery: string;
  athleteSort: AthleteSort;
  onView: (change: ViewChange) => void;
}

/** The roster column of the by-athlete mode. */
export const Roster = memo(function Roster({
  roster,
  found,
  currentAthleteId,
  athleteQuery,
  athleteSort,
  onView,
}: RosterProps) {
  return (
    <nav className="sg-roster" aria-label="Состав команды">
      <div className="sg-programme-head">
        <span className="sg-caption">СОСТАВ КОМАНДЫ</span>
        <span className="sg-count">{countLabel(roster.length, athleteNouns)}</span>
      </div>
      <ToolbarSearch
        label="Найти спортсмена в списке"
        placeholder="Поиск по фамилии"
        value={athleteQuery}
        onChange={(text) => onView({ athleteQuery: text })}
      />
      <AthleteSortSelect value={athleteSort === "time" ? "list" : athleteSort} onView={onView} withTime={false} />
      {found.length === 0 ? (
        <p className="sg-empty-line">{roster.length > 0 ? "Никого не найдено" : "В команде пока нет спортсменов"}</p>
      ) : (
        found.map((athlete, i) => (
          <RosterItem
            key={athlete.id}
            athlete={athlete}
            position={i + 1}
            current={athlete.id === currentAthleteId}
            onView={onView}
          />
        ))
      )}
    </nav>
  );
});

interface ItemProps {
  athlete: Athlete;
  position: number;
  current: boolean;
  onView: (change: ViewChange) => void;
}

const RosterItem = memo(function RosterItem({ athlete, position, current, onView }: ItemProps) {
  return (
    <button
      type="button"
      className={`sg-roster-item${current ? " sg-selected" : ""}`}
      aria-current={current || undefined}
      onClick={() => onView({ currentAthleteId: athlete.id })}
    >
      <span className="sg-number">{String(position).padStart(2, "0")}</span>
      <span className="sg-item-text">
        <span className="sg-item-title">{personName(athlete)}</span>
        <span className="sg-item-sub">
          {birthYear(athlete)} · {genderLetter(athlete.gender)} · {countLabel(athlete.entries.length, startNouns)}
        </span>
      </span>
    </button>
  );
});
