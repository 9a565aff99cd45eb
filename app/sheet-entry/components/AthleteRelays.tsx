import type { AthleteRelayPlace } from "../relayView.ts";
import { raceLabel } from "../programme.ts";
import "../entries.css";
import "../relays.css";

export interface AthleteRelaysProps {
  places: readonly AthleteRelayPlace[];
  /** Shows the event's teams in the by-event mode. */
  onOpen: (eventId: string) => void;
}

/** The athlete's places in relay teams within one session. */
export function AthleteRelays({ places, onOpen }: AthleteRelaysProps) {
  return (
    <ul className="sg-relay-places" aria-label="Эстафеты">
      {places.map(({ event, teamNumber, leg, entryTime }) => {
        const place = leg > 0 ? `${leg}-й этап` : "запасной";
        return (
          <li key={`${event.id}-${teamNumber}-${leg}`} className="sg-relay-place">
            <span className="sg-number">#{event.number}</span>
            <span className="sg-item-text">
              <span className="sg-item-title">{raceLabel(event)}</span>
              <span className="sg-item-sub">
                Эстафета · команда {teamNumber} · {place} · {entryTime || "NT"}
              </span>
            </span>
            <button
              type="button"
              className="sg-secondary"
              aria-label={`Открыть эстафету №${event.number}, команда ${teamNumber}`}
              onClick={() => onOpen(event.id)}
            >
              К команде
            </button>
          </li>
        );
      })}
    </ul>
  );
}
