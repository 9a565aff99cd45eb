import { ChevronDown, Pencil, Plus, UsersRound } from "lucide-react";
import { memo } from "react";
import { sameProps } from "./sameProps.ts";

export interface ContextBarProps {
  clubLabel: string;
  rosterLabel: string;
  /** Date, pool length and number of events; null when the "Из состава команды" button is shown instead. */
  facts: string[] | null;
  onClubs: () => void;
  onRoster: () => void;
  /** Present in the desktop edition and in team lessons. */
  onPick: (() => void) | null;
}

function ContextBarView({ clubLabel, rosterLabel, facts, onClubs, onRoster, onPick }: ContextBarProps) {
  return (
    <div className="sg-context" role="region" aria-label="Контекст заявки">
      <button
        type="button"
        className="sg-club-button"
        aria-label={`Команда ${clubLabel}: выбрать или изменить`}
        onClick={onClubs}
      >
        <span className="sg-caption">КОМАНДА</span> <span className="sg-club-name">{clubLabel}</span>
        <ChevronDown size={16} aria-hidden="true" />
      </button>
      <button type="button" className="sg-roster-button" onClick={onRoster}>
        <UsersRound size={16} aria-hidden="true" />
        <span className="sg-count">{rosterLabel}</span>
        <Pencil size={14} aria-hidden="true" />
      </button>
      {onPick && (
        <button type="button" className="kv-button sg-pick" onClick={onPick}>
          <Plus size={16} aria-hidden="true" />
          Из состава команды
        </button>
      )}
      {facts && (
        <p className="sg-facts">
          {facts.map((fact, i) => (
            <span key={i}>
              {i > 0 && <span aria-hidden="true"> · </span>}
              {fact}
            </span>
          ))}
        </p>
      )}
    </div>
  );
}

const sameFacts = (a: readonly string[] | null, b: readonly string[] | null) =>
  a === b || (a !== null && b !== null && a.length === b.length && a.every((fact, i) => fact === b[i]));

// The facts are made again with every draft; the same facts draw nothing again.
export const ContextBar = memo(ContextBarView, sameProps<ContextBarProps>({ facts: sameFacts }));
