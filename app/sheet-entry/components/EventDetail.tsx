import { memo } from "react";
import type { Athlete, Eligibility, Entry, Event, Session } from "../../core/index.ts";
import type { TimeNote } from "../../draft/standards.ts";
import {
  birthYear,
  countLabel,
  entryForms,
  formatDate,
  genderLabel,
  personName,
  raceLabel,
  resetProgrammeFilters,
  type EventRowsEmpty,
  type ProgrammeGroup,
  type Scope,
  type SheetCell,
  type ViewChange,
} from "../programme.ts";
import { EntryCell, type EntryCellActions } from "./EntryCell.tsx";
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
    genderLabel(event.gender),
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

/** The scope, the athlete search and one row per athlete of an individual event. */
function AthleteRows(props: EventDetailProps & { event: Event }) {
  const { event } = props;
  return (
    <>
      <RowTools scope={props.scope} athleteQuery={props.athleteQuery} onView={props.onView} />
      {props.rows.length > 0 ? (
        <ul className="sg-rows">
          {props.rows.map((row, i) => (
            <EventDetailRow
              key={row.athlete.id}
              athlete={row.athlete}
              event={event}
              entry={row.entry}
              eligibility={row.eligibility}
              note={props.notes?.[i]}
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

/** The scope and the athlete search: drawn again only when they change, not with every row. */
const RowTools = memo(function RowTools({
  scope,
  athleteQuery,
  onView,
}: Pick<EventDetailProps, "scope" | "athleteQuery" | "onView">) {
  return (
    <div className="sg-detail-tools">
      <ToolbarScopeSwitch scope={scope} onView={onView} />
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
  actions: EntryCellActions;
}

const EventDetailRow = memo(function EventDetailRow({ athlete, event, entry, eligibility, note, actions }: RowProps) {
  const barred = !entry && !eligibility?.eligible;
  return (
    <li className={`sg-row${entry ? " sg-entered" : ""}`}>
      <div className="sg-row-person">
        <strong>{personName(athlete)}</strong>
        <span className="sg-row-sub">
          {birthYear(athlete)} г.р. · {athlete.license || "Без разряда"}
          {barred && " · не допущен"}
        </span>
      </div>
      <EntryCell
        athleteId={athlete.id}
        name={personName(athlete)}
        event={event}
        entry={entry}
        eligibility={eligibility}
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
