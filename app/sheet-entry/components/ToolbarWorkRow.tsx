import { Plus } from "lucide-react";
import { memo } from "react";
import { chooseMode, countLabel, entryForms, eventForms, type Mode, type ViewChange } from "../programme.ts";
import { ToolbarSwitch } from "./ToolbarScopeSwitch.tsx";
import "../entries.css";

export interface ToolbarWorkRowProps {
  mode: Mode;
  /** Number of `filteredEvents`. */
  eventCount: number;
  /** Entries of every athlete of the current club. */
  entryCount: number;
  hasClub: boolean;
  onView: (change: ViewChange) => void;
  /** With a club: the new-athlete form; without one: the new-club form. */
  onNewAthlete: () => void;
}

const plusIcon = <Plus size={16} aria-hidden="true" />;

const modes: readonly (readonly [Mode, string])[] = [
  ["program", "По дистанции"],
  ["athlete", "По спортсмену"],
];

/** The work area's top row: title and counts, the mode switch, the new-athlete button. */
export const ToolbarWorkRow = memo(function ToolbarWorkRow({
  mode,
  eventCount,
  entryCount,
  hasClub,
  onView,
  onNewAthlete,
}: ToolbarWorkRowProps) {
  return (
    <div className="sg-work-row">
      <div className="sg-work-title">
        <h2>{mode === "program" ? "Программа соревнований" : "Заявки спортсмена"}</h2>
        <span className="sg-counts">
          {countLabel(eventCount, eventForms)} · {countLabel(entryCount, entryForms)}
        </span>
      </div>
      <ToolbarSwitch
        label="Режим работы"
        options={modes}
        value={mode}
        onChoose={(value) => onView(chooseMode(value))}
        className="sg-mode"
      />
      <button
        type="button"
        className="sg-primary sg-new-athlete"
        aria-label={hasClub ? "Спортсмен" : "Создать команду"}
        onClick={onNewAthlete}
      >
        {plusIcon}
        <span className="sg-wide-label">{hasClub ? "Спортсмен" : "Создать команду"}</span>
      </button>
    </div>
  );
});
