import { memo, type KeyboardEvent } from "react";
import type { Event } from "../../core/index.ts";
import { distanceLabel } from "../../draft/names.ts";
import {
  countLabel,
  eventForms,
  formatDate,
  eventGenderLabel,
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

const steps: Record<string, (at: number, count: number) => number> = {
  ArrowDown: (at, count) => Math.min(at + 1, count - 1),
  ArrowUp: (at) => Math.max(at - 1, 0),
  Home: () => 0,
  End: (_at, count) => count - 1,
};

/** The first control of the chosen event's rows, after the programme in the same screen. */
function focusEventRows(from: HTMLElement) {
  const rows = from
    .closest(".sg-by-event")
    ?.querySelector<HTMLElement>(
      ".sg-detail .sg-rows :is(button, input, select), .sg-detail .sg-relays :is(button, input, select)",
    );
  rows?.focus();
}

/**
 * The list is one tab stop: the arrows (and Home, End) choose the event, Enter goes to its rows.
 * The focus stays on the chosen event's button.
 */
function keyDown(event: KeyboardEvent<HTMLElement>, onView: (change: ViewChange) => void) {
  const items = [...event.currentTarget.querySelectorAll<HTMLButtonElement>(".sg-programme-item")];
  const at = items.findIndex((item) => item === document.activeElement);
  if (at === -1) return;
  if (event.key === "Enter") {
    event.preventDefault();
    onView({ currentEventId: items[at].dataset.eventId });
    // The rows of the event are drawn by the time the next frame comes.
    const from = items[at];
    requestAnimationFrame(() => focusEventRows(from));
    return;
  }
  const step = steps[event.key];
  if (!step) return;
  event.preventDefault();
  const next = items[step(at, items.length)];
  next.focus();
  onView({ currentEventId: next.dataset.eventId });
}

const hintId = "sg-programme-hint";

/** The day's programme by session, with the entered count of each event. */
function ProgrammeNav({ groups, eventCount, currentEventId, entryCounts, onView }: ProgrammeProps) {
  // The tab stop: the current event's button, else the first one.
  const current = groups.some((group) => group.events.some((event) => event.id === currentEventId))
    ? currentEventId
    : groups[0]?.events[0]?.id;
  return (
    <nav className="sg-programme" aria-label="Выбор дистанции" onKeyDown={(event) => keyDown(event, onView)}>
      <div className="sg-programme-head">
        <span className="sg-caption">ПРОГРАММА</span>
        <span className="sg-count">{countLabel(eventCount, eventForms)}</span>
      </div>
      <p id={hintId} className="sg-programme-hint">
        Стрелки — выбор дистанции, Enter — к спортсменам
      </p>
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
                tabStop={event.id === current}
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
  tabStop: boolean;
  entered: number;
  onView: (change: ViewChange) => void;
}

const ProgrammeItem = memo(function ProgrammeItem({ event, current, tabStop, entered, onView }: ItemProps) {
  return (
    <button
      type="button"
      data-event-id={event.id}
      tabIndex={tabStop ? 0 : -1}
      aria-describedby={hintId}
      className={`sg-programme-item${current ? " sg-selected" : ""}${entered ? " sg-has-entries" : ""}`}
      aria-current={current || undefined}
      onClick={() => onView({ currentEventId: event.id })}
    >
      <span className="sg-number">{event.number || "—"}</span>
      <span className="sg-item-text">
        <span className="sg-item-title">
          {distanceLabel(event)} · {strokeLabel(event)}
        </span>
        <span className="sg-item-sub">{eventGenderLabel(event)}</span>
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
              {`№${event.number} · ${distanceLabel(event)} · ${strokeLabel(event)} · ${eventGenderLabel(event)}`}
            </option>
          ))}
        </optgroup>
      ))}
    </select>
  );
});
