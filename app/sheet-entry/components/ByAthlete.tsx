import { ChevronDown, Pencil } from "lucide-react";
import { memo } from "react";
import type { Athlete, Eligibility, Entry, Event } from "../../core/index.ts";
import type { TimeNote } from "../../draft/standards.ts";
import {
  birthYear,
  chooseMode,
  countLabel,
  eventForms,
  formatDate,
  fullName,
  barredLabel,
  eventGenderLabel,
  personName,
  resetProgrammeFilters,
  showAthleteEvents,
  strokeLabel,
  toggleCollapsed,
  type AthleteGroup,
  type Scope,
  type ViewChange,
} from "../programme.ts";
import type { AthleteRelayPlace } from "../relayView.ts";
import { AthleteRelays } from "./AthleteRelays.tsx";
import { EntryCell, type EntryCellActions } from "./EntryCell.tsx";
import { EmptyState, StepButton } from "./EventDetailParts.tsx";
import { ToolbarScopeSwitch } from "./ToolbarScopeSwitch.tsx";
import "../entries.css";

export interface ByAthleteProps {
  hasClub: boolean;
  /** Athletes of the current club: previous and next step through all of them. */
  roster: readonly Athlete[];
  /** `currentAthlete`; without one the detail offers to add an athlete or create the club. */
  athlete: Athlete | undefined;
  previous?: Athlete;
  next?: Athlete;
  /** `athleteGroups` of the athlete's events under the scope. */
  groups: readonly AthleteGroup[];
  /** The athlete's places in relay teams, by session id. */
  relayPlaces?: ReadonlyMap<string, readonly AthleteRelayPlace[]>;
  /** Standard marks by event id; the entries against the meet's and sessions' limits. */
  notes?: ReadonlyMap<string, TimeNote | null>;
  limitText?: string;
  sessionLimits?: ReadonlyMap<string, string>;
  scope: Scope;
  collapsedSessions: readonly string[];
  actions: EntryCellActions;
  onView: (change: ViewChange) => void;
  onNewClub: () => void;
  onNewAthlete: () => void;
  /** Opens the athlete form of the given athlete. */
  onEditAthlete: (athleteId: string) => void;
}

// Icons made once: an unchanged element is not rendered again.
const pencil = <Pencil size={16} aria-hidden="true" />;
const chevron = <ChevronDown size={16} aria-hidden="true" />;
const chevronFolded = <ChevronDown size={16} aria-hidden="true" className="sg-folded" />;

const genderWord = (gender: string) => (gender === "F" ? "Девушки" : gender === "M" ? "Юноши" : "Другой");

/** The by-athlete detail: the athlete, the scope and the programme for them by session. */
export const ByAthlete = memo(function ByAthlete(props: ByAthleteProps) {
  const { athlete, onView } = props;
  if (!athlete) {
    const [message, label, act] = props.hasClub
      ? ["В этой команде пока нет спортсменов.", "Добавить спортсмена", props.onNewAthlete]
      : ["Чтобы добавить спортсменов, сначала создайте команду.", "Создать команду", props.onNewClub];
    return (
      <section className="sg-detail" aria-label="Дистанции выбранного спортсмена">
        <EmptyState message={message} label={label} onClick={act} />
      </section>
    );
  }
  const entered = athlete.entries.length;
  const limit = props.limitText ? ` · ${props.limitText}` : "";
  const toggle = (sessionId: string) =>
    onView({ collapsedSessions: toggleCollapsed(props.collapsedSessions, sessionId) });
  const eventCount = props.groups.reduce((sum, group) => sum + group.cards.length, 0);
  const step = (currentAthleteId: string) => onView({ currentAthleteId });
  const previous = (
    <StepButton label="Предыдущий спортсмен" direction="previous" target={props.previous?.id} onStep={step} />
  );
  const next = <StepButton label="Следующий спортсмен" direction="next" target={props.next?.id} onStep={step} />;
  const edit = (label: string) => (
    <button
      type="button"
      className="sg-icon-button"
      aria-label={label}
      title={label}
      onClick={() => props.onEditAthlete(athlete.id)}
    >
      {pencil}
    </button>
  );
  return (
    <section className="sg-detail" aria-label="Дистанции выбранного спортсмена">
      <div className="sg-athlete-phone sg-phone-only">
        <span className="sg-caption">СПОРТСМЕН</span>
        <div className="sg-chooser">
          {previous}
          <select
            aria-label="Спортсмен"
            value={athlete.id}
            onChange={(e) => onView({ currentAthleteId: e.currentTarget.value })}
          >
            {props.roster.map((a) => (
              <option key={a.id} value={a.id}>
                {personName(a)}
              </option>
            ))}
          </select>
          {next}
          {edit("Изменить спортсмена")}
        </div>
        <p className="sg-detail-facts">
          {birthYear(athlete)} г.р. · {genderWord(athlete.gender)} · {entered} заявлено{limit}
        </p>
      </div>
      <div className="sg-detail-head sg-wide-only">
        <div>
          <h3 className="sg-detail-title">{fullName(athlete)}</h3>
          <p className="sg-detail-facts">
            {birthYear(athlete)} г.р. · {entered} заявлено{limit}
          </p>
        </div>
        <div className="sg-steps">
          {previous}
          {next}
          {edit("Редактировать спортсмена")}
        </div>
      </div>
      <div className="sg-detail-tools">
        <ToolbarScopeSwitch scope={props.scope} onView={onView} />
        <span className="sg-count">{countLabel(eventCount, eventForms)} по фильтрам</span>
      </div>
      {props.groups.length === 0 ? (
        <ByAthleteEmpty scope={props.scope} onView={onView} />
      ) : (
        props.groups.map((group) => (
          <ByAthleteSession
            key={group.sessionId}
            group={group}
            athlete={athlete}
            folded={props.collapsedSessions.includes(group.sessionId)}
            onToggle={toggle}
            notes={props.notes}
            sessionLimit={props.sessionLimits?.get(group.sessionId)}
            actions={props.actions}
            relayPlaces={props.relayPlaces?.get(group.sessionId)}
            onView={onView}
          />
        ))
      )}
    </section>
  );
});

function ByAthleteEmpty({ scope, onView }: { scope: Scope; onView: (change: ViewChange) => void }) {
  const [message, label, next]: [string, string, Scope] =
    scope === "entered"
      ? ["У спортсмена пока нет заявленных дистанций.", "Показать доступные дистанции", "available"]
      : ["По выбранным условиям подходящих дистанций нет.", "Показать все дистанции", "all"];
  return <EmptyState message={message} label={label} onClick={() => onView(showAthleteEvents(next))} />;
}

interface SessionProps {
  group: AthleteGroup;
  athlete: Athlete;
  folded: boolean;
  onToggle: (sessionId: string) => void;
  notes?: ReadonlyMap<string, TimeNote | null>;
  sessionLimit?: string;
  actions: EntryCellActions;
  relayPlaces?: readonly AthleteRelayPlace[];
  onView: (change: ViewChange) => void;
}

function ByAthleteSession({
  group,
  athlete,
  folded,
  onToggle,
  notes,
  sessionLimit,
  actions,
  relayPlaces,
  onView,
}: SessionProps) {
  const name = personName(athlete);
  return (
    <section className="sg-session">
      <button
        type="button"
        className="sg-session-head"
        aria-expanded={!folded}
        onClick={() => onToggle(group.sessionId)}
      >
        <span className="sg-session-name">{group.label}</span>
        <span className="sg-date">{formatDate(group.session?.date ?? "")}</span>
        <span className="sg-session-count">
          {group.entered} заявлено · {countLabel(group.cards.length, eventForms)}
          {sessionLimit && ` · ${sessionLimit}`}
        </span>
        {folded ? chevronFolded : chevron}
      </button>
      {!folded && (
        <ul className="sg-cards">
          {group.cards.map((card) => (
            <ByAthleteCard
              key={card.event.id}
              athleteId={athlete.id}
              name={name}
              event={card.event}
              entry={card.entry}
              eligibility={card.eligibility}
              note={notes?.get(card.event.id)}
              actions={actions}
              gender={athlete.gender}
            />
          ))}
        </ul>
      )}
      {!folded && relayPlaces && (
        <AthleteRelays
          places={relayPlaces}
          onOpen={(currentEventId) => onView({ ...resetProgrammeFilters(), ...chooseMode("program"), currentEventId })}
        />
      )}
    </section>
  );
}

interface CardProps {
  athleteId: string;
  name: string;
  event: Event;
  entry?: Entry;
  eligibility?: Eligibility;
  note?: TimeNote | null;
  actions: EntryCellActions;
  /** The athlete's, for saying whether gender or age bars an event. */
  gender: string;
}

const ByAthleteCard = memo(function ByAthleteCard({
  athleteId,
  name,
  event,
  entry,
  eligibility,
  note,
  actions,
  gender,
}: CardProps) {
  const reason = !entry && !eligibility?.eligible ? barredLabel({ gender }, event, eligibility) : "";
  return (
    <li className={`sg-card${entry ? " sg-entered" : ""}`}>
      <span className="sg-number">#{event.number}</span>
      <span className="sg-card-race">
        <span className="sg-card-distance">
          {event.distance}
          <small>м</small>
        </span>
        <span className="sg-item-text">
          <span className="sg-item-title">{strokeLabel(event)}</span>
          <span className="sg-item-sub">{eventGenderLabel(event)}</span>
        </span>
      </span>
      <EntryCell
        athleteId={athleteId}
        name={name}
        event={event}
        entry={entry}
        eligibility={eligibility}
        actions={actions}
        hideIneligible
        note={note}
      />
      {reason && (
        <p className="sg-reason" title={eligibility?.reason || reason}>
          {reason}
        </p>
      )}
    </li>
  );
});
