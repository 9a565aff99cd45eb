import { memo } from "react";
import type { Event } from "../../core/index.ts";
import { distanceLabel } from "../../draft/names.ts";
import {
  countLabel,
  eventForms,
  formatDate,
  genderLabel,
  resetProgrammeFilters,
  strokeLabel,
  type ProgrammeGroup,
  type ViewChange,
} from "../programme.ts";
import { EmptyState } from "./EventDetailParts.tsx";
import { sameProps } from "./sameProps.ts";
import "../entries.css";

export interface ProgrammeProps {
  groups: readonly ProgrammeGroup[];
  /** Number of `dayEvents`. */
  eventCount: number;
  /** The id of `currentEvent`, empty when there is none. */
  currentEventId: string;
  /** Roster athletes entered, by event id. */
  entryCounts: ReadonlyMap<string, number>;
  onView: (change: ViewChange) => void;
}

/** The day's programme by session, with the entered count of each event. */
function ProgrammeNav({ groups, eventCount, currentEventId, entryCounts, onView }: ProgrammeProps) {
  return (
    <nav className="sg-programme" aria-label="Выбор дистанции">
      <div className="sg-programme-head">
        <span className="sg-caption">ПРОГРАММА</span>
        <span className="sg-count">{countLabel(eventCount, eventForms)}</span>
      </div>
      {groups.length === 0 ? (
        <EmptyState
          message="По фильтрам дистанций не найдено."
          label="Сбросить фильтры"
          onClick={() => onView(resetProgrammeFilters())}
          className="sg-empty-small"
        />
      ) : (
        groups.map((group) => (
          <div className="sg-programme-group" key={group.sessionId}>
            <div className="sg-group-head">
              <span>{group.label}</span>
              <span className="sg-date">{formatDate(group.date)}</span>
            </div>
            {group.events.map((event) => (
              <ProgrammeItem
                key={event.id}
                event={event}
                current={event.id === currentEventId}
                entered={entryCounts.get(event.id) ?? 0}
                onView={onView}
              />
            ))}
          </div>
        ))
      )}
    </nav>
  );
}

const sameCounts = (a: ReadonlyMap<string, number>, b: ReadonlyMap<string, number>) =>
  a === b || (a.size === b.size && [...a].every(([id, n]) => b.get(id) === n));

// A new draft often enters no one anew (a time typed): equal counts draw nothing again.
export const Programme = memo(ProgrammeNav, sameProps<ProgrammeProps>({ entryCounts: sameCounts }));

interface ItemProps {
  event: Event;
  current: boolean;
  entered: number;
  onView: (change: ViewChange) => void;
}

const ProgrammeItem = memo(function ProgrammeItem({ event, current, entered, onView }: ItemProps) {
  return (
    <button
      type="button"
      className={`sg-programme-item${current ? " sg-selected" : ""}${entered ? " sg-has-entries" : ""}`}
      aria-current={current || undefined}
      onClick={() => onView({ currentEventId: event.id })}
    >
      <span className="sg-number">{event.number || "—"}</span>
      <span className="sg-item-text">
        <span className="sg-item-title">
          {distanceLabel(event)} · {strokeLabel(event)}
        </span>
        <span className="sg-item-sub">{genderLabel(event.gender)}</span>
      </span>
      <span className="sg-item-count">{entered || "—"}</span>
    </button>
  );
});

/** The phone's chooser of the current event, the programme's groups as option groups. */
export const ProgrammeSelect = memo(function ProgrammeSelect({
  groups,
  currentEventId,
  onView,
}: Pick<ProgrammeProps, "groups" | "currentEventId" | "onView">) {
  return (
    <select
      className="sg-event-select sg-phone-only"
      aria-label="Выбрать дистанцию"
      value={currentEventId}
      onChange={(e) => onView({ currentEventId: e.currentTarget.value })}
    >
      {groups.map((group) => (
        <optgroup key={group.sessionId} label={group.label}>
          {group.events.map((event) => (
            <option key={event.id} value={event.id}>
              {`№${event.number} · ${distanceLabel(event)} · ${strokeLabel(event)} · ${genderLabel(event.gender)}`}
            </option>
          ))}
        </optgroup>
      ))}
    </select>
  );
});
