import { memo, useCallback, useEffect, useRef, useState } from "react";
import { genderLetter } from "../../draft/names.ts";
import type { Athlete, Eligibility, Entry, Event, Session } from "../../core/index.ts";
import type { TimeNote } from "../../draft/standards.ts";
import {
  birthYear,
  countLabel,
  entryForms,
  formatDate,
  barredLabel,
  eventGroupsLabel,
  personName,
  raceLabel,
  resetProgrammeFilters,
  type AthleteSort,
  type EventRowsEmpty,
  type ProgrammeGroup,
  type Scope,
  type SheetCell,
  type ViewChange,
} from "../programme.ts";
import { EntryCell, focusEntryTime, type EntryCellActions } from "./EntryCell.tsx";
import { EmptyState, StepButton } from "./EventDetailParts.tsx";
import { ProgrammeSelect } from "./Programme.tsx";
import { RelayTeams, type RelayActions } from "./RelayTeams.tsx";
import type { RelayEventView } from "../relayView.ts";
import { ToolbarSearch } from "./Toolbar.tsx";
import { ToolbarScopeSwitch } from "./ToolbarScopeSwitch.tsx";
import "../entries.css";

export interface EventDetailProps {
  /** `currentEvent`; without one the detail asks to choose a day or change the filters. */
  event: Event | undefined;
  /** The event's session, when the draft has it. */
  session: Session | undefined;
  /** `eventDate` of the event. */
  date: string;
  /** Roster athletes entered for the event. */
  entryCount: number;
  previous?: Event;
  next?: Event;
  /** The programme groups, for the phone's event drop-down. */
  groups: readonly ProgrammeGroup[];
  scope: Scope;
  athleteQuery: string;
  rows: readonly SheetCell[];
  /** The standard mark of each row's entry. */
  notes?: readonly (TimeNote | null)[];
  /** The age group each row's athlete swims in, "" for none. */
  groupLabels?: readonly string[];
  athleteSort: AthleteSort;
  /** "Заявить отмеченных". */
  onAddMany: (athleteIds: readonly string[], eventId: string) => void;
  /** Why there are no rows (`eventRowsEmpty`); read only when `rows` is empty. */
  empty: EventRowsEmpty | undefined;
  actions: EntryCellActions;
  /** On a relay event: the club's teams, shown in place of the rows. */
  relays?: RelayEventView;
  relayActions?: RelayActions;
  onView: (change: ViewChange) => void;
  onNewClub: () => void;
  onNewAthlete: () => void;
}

/** The chosen event: its facts, neighbours, scope, athlete search and one row per athlete. */
export const EventDetail = memo(function EventDetail(props: EventDetailProps) {
  const { event, onView } = props;
  if (!event) {
    return (
      <section className="sg-detail" aria-label="Заявки на выбранную дистанцию">
        <EmptyState
          message="Выберите день или измените фильтры программы."
          label="Показать всю программу"
          onClick={() => onView(resetProgrammeFilters())}
        />
      </section>
    );
  }
  const step = (currentEventId: string) => onView({ currentEventId });
  const facts = [
    `№ ${event.number || "—"}`,
    props.session?.name || "Сессия",
    eventGroupsLabel(event),
    formatDate(props.date) || "Дата не указана",
    countLabel(props.entryCount, entryForms),
  ].join(" · ");
  return (
    <section className="sg-detail" aria-label="Заявки на выбранную дистанцию">
      <ProgrammeSelect groups={props.groups} currentEventId={event.id} onView={onView} />
      <div className="sg-detail-head">
        <div>
          <h3 className="sg-detail-title">{raceLabel(event)}</h3>
          <p className="sg-detail-facts">{facts}</p>
        </div>
        <div className="sg-steps">
          <StepButton label="Предыдущая дистанция" direction="previous" target={props.previous?.id} onStep={step} />
          <StepButton label="Следующая дистанция" direction="next" target={props.next?.id} onStep={step} />
        </div>
      </div>
      {(event.relayCount ?? 1) < 2 && <AthleteRows {...props} event={event} />}
      {props.relays && props.relayActions && (
        <RelayTeams
          event={event}
          view={props.relays}
          hasClub={props.empty !== "noClub"}
          hasAthletes={props.empty !== "noClub" && props.empty !== "noAthletes"}
          actions={props.relayActions}
          onNewClub={props.onNewClub}
          onNewAthlete={props.onNewAthlete}
        />
      )}
    </section>
  );
});

/** The scope, the athlete search, the order and one row per athlete of an individual event. */
function AthleteRows(props: EventDetailProps & { event: Event }) {
  const { event, rows, onAddMany } = props;
  // Ticks for "Заявить отмеченных"; they belong to the event shown and are dropped with it.
  const [ticks, setTicks] = useState<{ eventId: string; ids: ReadonlySet<string> }>({ eventId: "", ids: new Set() });
  const ticked = ticks.eventId === event.id ? ticks.ids : new Set<string>();
  const tickable = rows.filter((row) => !row.entry && row.eligibility?.eligible).map((row) => row.athlete.id);
  const chosen = tickable.filter((id) => ticked.has(id));
  const focusFirst = useRef<string | null>(null);
  useEffect(() => {
    if (focusFirst.current && focusEntryTime(focusFirst.current, event.id)) focusFirst.current = null;
  });
  // Stable for the event, so a tick or a typed time draws only the rows that changed.
  const tick = useCallback(
    (athleteId: string, on: boolean) =>
      setTicks((old) => {
        const ids = new Set(old.eventId === event.id ? old.ids : []);
        if (on) ids.add(athleteId);
        else ids.delete(athleteId);
        return { eventId: event.id, ids };
      }),
    [event.id],
  );
  const addTicked = () => {
    focusFirst.current = chosen[0];
    setTicks({ eventId: event.id, ids: new Set() });
    onAddMany(chosen, event.id);
  };
  return (
    <>
      <RowTools
        scope={props.scope}
        athleteQuery={props.athleteQuery}
        athleteSort={props.athleteSort}
        onView={props.onView}
      />
      {tickable.length > 0 && (
        <div className="sg-tick-bar">
          <label className="sg-tick">
            <input
              type="checkbox"
              checked={chosen.length === tickable.length}
              onChange={(e) => setTicks({ eventId: event.id, ids: new Set(e.currentTarget.checked ? tickable : []) })}
            />
            Отметить всех доступных
          </label>
          <button type="button" className="kv-button" disabled={chosen.length === 0} onClick={addTicked}>
            Заявить отмеченных{chosen.length > 0 && ` (${chosen.length})`}
          </button>
        </div>
      )}
      {rows.length > 0 ? (
        <ul className="sg-rows">
          {rows.map((row, i) => (
            <EventDetailRow
              key={row.athlete.id}
              athlete={row.athlete}
              event={event}
              entry={row.entry}
              eligibility={row.eligibility}
              note={props.notes?.[i]}
              group={props.groupLabels?.[i] ?? ""}
              ticked={ticked.has(row.athlete.id)}
              onTick={tick}
              actions={props.actions}
            />
          ))}
        </ul>
      ) : (
        <EventDetailEmpty {...props} />
      )}
    </>
  );
}

export const athleteSorts: readonly (readonly [AthleteSort, string])[] = [
  ["list", "Как в списке"],
  ["name", "По фамилии"],
  ["birth", "По году рождения"],
  ["time", "По заявочному времени"],
];

/** The order of the athletes, for the event's rows and the roster. */
export function AthleteSortSelect({
  value,
  onView,
  withTime = true,
}: {
  value: AthleteSort;
  onView: (change: ViewChange) => void;
  withTime?: boolean;
}) {
  return (
    <select
      className="sg-sort"
      aria-label="Порядок спортсменов"
      value={value}
      onChange={(e) => onView({ athleteSort: e.currentTarget.value as AthleteSort })}
    >
      {athleteSorts
        .filter(([sort]) => withTime || sort !== "time")
        .map(([sort, label]) => (
          <option key={sort} value={sort}>
            {label}
          </option>
        ))}
    </select>
  );
}

/** The scope, the athlete search and the order: drawn again only when they change, not with every row. */
const RowTools = memo(function RowTools({
  scope,
  athleteQuery,
  athleteSort,
  onView,
}: Pick<EventDetailProps, "scope" | "athleteQuery" | "athleteSort" | "onView">) {
  return (
    <div className="sg-detail-tools">
      <ToolbarScopeSwitch scope={scope} onView={onView} />
      <AthleteSortSelect value={athleteSort} onView={onView} />
      <ToolbarSearch
        label="Поиск спортсмена"
        placeholder="Найти спортсмена"
        value={athleteQuery}
        onChange={(text) => onView({ athleteQuery: text })}
      />
    </div>
  );
});

interface RowProps {
  athlete: Athlete;
  event: Event;
  entry?: Entry;
  eligibility?: Eligibility;
  note?: TimeNote | null;
  group: string;
  ticked: boolean;
  onTick: (athleteId: string, on: boolean) => void;
  actions: EntryCellActions;
}

const EventDetailRow = memo(function EventDetailRow(props: RowProps) {
  const { athlete, event, entry, eligibility, note, group, actions } = props;
  const barred = !entry && !eligibility?.eligible;
  const name = personName(athlete);
  const facts = [
    `${birthYear(athlete)} г.р.`,
    genderLetter(athlete.gender),
    athlete.rank || athlete.license || "Без разряда",
    group,
  ].filter(Boolean);
  return (
    <li className={`sg-row${entry ? " sg-entered" : ""}`}>
      <span className="sg-row-tick">
        {!entry && eligibility?.eligible && (
          <input
            type="checkbox"
            aria-label={`Отметить ${name}`}
            checked={props.ticked}
            onChange={(e) => props.onTick(athlete.id, e.currentTarget.checked)}
          />
        )}
      </span>
      <div className="sg-row-person">
        <strong>{name}</strong>
        <span className="sg-row-sub">
          {facts.join(" · ")}
          {barred && " · не допущен"}
        </span>
      </div>
      <EntryCell
        athleteId={athlete.id}
        name={name}
        event={event}
        entry={entry}
        eligibility={eligibility}
        barred={barred ? barredLabel(athlete, event, eligibility) : undefined}
        actions={actions}
        note={note}
      />
    </li>
  );
});

function EventDetailEmpty({ empty, athleteQuery, onView, onNewClub, onNewAthlete }: EventDetailProps) {
  const states: Record<EventRowsEmpty, [string, string, () => void]> = {
    noClub: ["Чтобы заявить спортсменов, сначала создайте команду.", "Создать команду", onNewClub],
    noAthletes: ["В команде пока нет спортсменов.", "Добавить спортсмена", onNewAthlete],
    notFound: [
      `По запросу «${athleteQuery.trim()}» спортсменов не найдено.`,
      "Очистить поиск",
      () => onView({ athleteQuery: "" }),
    ],
    noneEntered: [
      "На эту дистанцию пока никто не заявлен.",
      "Показать доступных спортсменов",
      () => onView({ scope: "available" }),
    ],
    noneAvailable: [
      "Нет спортсменов, подходящих по полу и возрасту для этой дистанции.",
      "Показать весь состав",
      () => onView({ scope: "all", athleteQuery: "" }),
    ],
  };
  if (!empty) return null;
  const [message, label, act] = states[empty];
  return <EmptyState message={message} label={label} onClick={act} />;
}
