import { Search } from "lucide-react";
import { memo } from "react";
import type { Session } from "../../core/index.ts";
import { chooseSession, sessionOptionLabel, type ProgrammeFilters, type ViewChange } from "../programme.ts";
import "../entries.css";

export interface ToolbarProps extends ProgrammeFilters {
  sessions: readonly Session[];
  /** Every distinct distance of the programme, shortest first. */
  distances: readonly number[];
  onView: (change: ViewChange) => void;
}

/** Session, distance and search filters above the work area. */
export const Toolbar = memo(function Toolbar({
  sessions,
  distances,
  sessionFilter,
  distanceFilter,
  eventQuery,
  onView,
}: ToolbarProps) {
  return (
    <section className="sg-toolbar" aria-label="Фильтры стартового листа">
      <h2 className="sg-toolbar-title">Заявки на соревнования</h2>
      <div className="sg-filters">
        <label className="sg-filter">
          <span className="sg-caption">Сессия</span>
          <select
            aria-label="Сессия"
            value={sessionFilter}
            onChange={(e) => onView(chooseSession(sessions, e.currentTarget.value))}
          >
            <option value="all">Все сессии</option>
            {sessions.map((session) => (
              <option key={session.id} value={session.id}>
                {sessionOptionLabel(session)}
              </option>
            ))}
          </select>
        </label>
        <label className="sg-filter">
          <span className="sg-caption">Длина</span>
          <select
            aria-label="Длина дистанции"
            value={distanceFilter}
            onChange={(e) => onView({ distanceFilter: e.currentTarget.value })}
          >
            <option value="all">Все</option>
            {distances.map((distance) => (
              <option key={distance} value={String(distance)}>
                {distance} м
              </option>
            ))}
          </select>
        </label>
        <ToolbarSearch
          label="Поиск дистанции"
          placeholder="Поиск по программе"
          value={eventQuery}
          onChange={(text) => onView({ eventQuery: text })}
          className="sg-event-search"
        />
      </div>
    </section>
  );
});

const searchIcon = <Search size={16} aria-hidden="true" />;

export interface ToolbarSearchProps {
  label: string;
  placeholder: string;
  value: string;
  onChange: (text: string) => void;
  className?: string;
}

/** A search field with its magnifier. */
export function ToolbarSearch({ label, placeholder, value, onChange, className }: ToolbarSearchProps) {
  return (
    <label className={`sg-search ${className ?? ""}`}>
      {searchIcon}
      <input
        type="search"
        aria-label={label}
        placeholder={placeholder}
        value={value}
        onChange={(e) => onChange(e.currentTarget.value)}
      />
    </label>
  );
}
