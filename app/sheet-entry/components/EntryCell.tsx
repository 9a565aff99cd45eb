import { X } from "lucide-react";
import { memo, useEffect, useId, useRef } from "react";
import type { Eligibility, Entry, Event } from "../../core/index.ts";
import type { TimeNote } from "../../draft/standards.ts";
import { EntryTimeInput } from "../../ui/EntryTimeInput.tsx";
import { StandardMark } from "../../ui/StandardMark.tsx";
import { ReadStatusOption } from "../../ui/ReadStatusOption.tsx";
import { statusChoices, statusOf, type StatusChoice } from "../entries.ts";
import { strokeLabel } from "../programme.ts";
import "../entries.css";

const removeIcon = <X size={15} aria-hidden="true" />;

const timeFieldId = (athleteId: string, eventId: string) => `sg-time-${athleteId}-${eventId}`;

/** Puts the focus in the time field of an entry, once it is drawn; false while it is not. */
export function focusEntryTime(athleteId: string, eventId: string): boolean {
  const field = document.getElementById(timeFieldId(athleteId, eventId));
  field?.focus();
  return field !== null;
}

/** What an entry cell asks of its owner, by athlete id and event id. */
export interface EntryCellActions {
  onAdd: (athleteId: string, eventId: string) => void;
  onRemove: (athleteId: string, eventId: string) => void;
  onTime: (athleteId: string, eventId: string, entryTime: string) => void;
  onStatus: (athleteId: string, eventId: string, value: StatusChoice) => void;
}

export interface EntryCellProps {
  athleteId: string;
  /** `personName` of the athlete. */
  name: string;
  event: Event;
  entry?: Entry;
  /** Needed only without an entry. */
  eligibility?: Eligibility;
  actions: EntryCellActions;
  /** The by-athlete cards show the reason themselves instead of the not-eligible text. */
  hideIneligible?: boolean;
  /** The not-eligible text naming age or gender; the reason of the eligibility without it. */
  barred?: string;
  /** The standard mark and warnings beside the entry's time. */
  note?: TimeNote | null;
}

/** The time field, remove button and status of an entry; "Заявить"; or the not-eligible text. */
export const EntryCell = memo(function EntryCell({
  athleteId,
  name,
  event,
  entry,
  eligibility,
  actions,
  hideIneligible,
  barred,
  note,
}: EntryCellProps) {
  const markId = useId();
  const race = `${event.distance} м ${strokeLabel(event)}`;
  // "Заявить" goes away with the click: the focus follows to the new entry's time.
  const added = useRef(false);
  useEffect(() => {
    if (entry && added.current) {
      added.current = false;
      focusEntryTime(athleteId, event.id);
    }
  }, [entry, athleteId, event.id]);
  if (entry) {
    return (
      <div className="sg-cell sg-cell-entry">
        <span className="sg-cell-time">
          <EntryTimeInput
            id={timeFieldId(athleteId, event.id)}
            value={entry.entryTime || "NT"}
            distance={event.distance}
            label={`Время ${name} ${race}`}
            describedBy={note ? markId : undefined}
            onChange={(text) => actions.onTime(athleteId, event.id, text)}
          />
          <button
            type="button"
            className="sg-icon-button sg-remove"
            title="Убрать заявку"
            aria-label={`Убрать ${name} с ${race}`}
            onClick={() => actions.onRemove(athleteId, event.id)}
          >
            {removeIcon}
          </button>
        </span>
        <select
          className="sg-status"
          aria-label={`Статус ${name} ${race}`}
          title="Тип заявки"
          value={statusOf(entry)}
          onChange={(e) => actions.onStatus(athleteId, event.id, e.currentTarget.value as StatusChoice)}
        >
          <ReadStatusOption status={entry.status} />
          {statusChoices.map((choice) => (
            <option key={choice.value} value={choice.value}>
              {choice.label}
            </option>
          ))}
        </select>
        <StandardMark id={markId} note={note ?? null} />
      </div>
    );
  }
  if (eligibility?.eligible) {
    return (
      <div className="sg-cell">
        <button
          type="button"
          className="sg-add"
          aria-label={`Заявить ${name} на ${race} №${event.number}`}
          onClick={() => {
            added.current = true;
            actions.onAdd(athleteId, event.id);
          }}
        >
          Заявить
        </button>
      </div>
    );
  }
  if (hideIneligible) return null;
  return (
    <div className="sg-cell">
      <span className="sg-ineligible" title={eligibility?.reason || "Дистанция недоступна"}>
        {barred ?? "Не подходит по возрасту или полу"}
      </span>
    </div>
  );
});
