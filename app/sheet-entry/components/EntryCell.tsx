import { X } from "lucide-react";
import { memo, useId } from "react";
import type { Eligibility, Entry, Event } from "../../core/index.ts";
import type { TimeNote } from "../../draft/standards.ts";
import { EntryTimeInput } from "../../ui/EntryTimeInput.tsx";
import { StandardMark } from "../../ui/StandardMark.tsx";
import { ReadStatusOption } from "../../ui/ReadStatusOption.tsx";
import { statusChoices, statusOf, type StatusChoice } from "../entries.ts";
import { strokeLabel } from "../programme.ts";
import "../entries.css";

const removeIcon = <X size={15} aria-hidden="true" />;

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
  note,
}: EntryCellProps) {
  const markId = useId();
  const race = `${event.distance} м ${strokeLabel(event)}`;
  if (entry) {
    return (
      <div className="sg-cell sg-cell-entry">
        <span className="sg-cell-time">
          <EntryTimeInput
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
          onClick={() => actions.onAdd(athleteId, event.id)}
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
        Не подходит по возрасту или полу
      </span>
    </div>
  );
});
