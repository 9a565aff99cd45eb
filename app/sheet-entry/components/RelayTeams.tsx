import { ChevronDown, ChevronUp, TriangleAlert, X } from "lucide-react";
import { memo, useEffect, useId, useRef, useState } from "react";
import type { Event } from "../../core/index.ts";
import { EntryTimeInput } from "../../ui/EntryTimeInput.tsx";
import { ReadStatusOption } from "../../ui/ReadStatusOption.tsx";
import { birthYear, personName, raceLabel } from "../programme.ts";
import type { RelayEventView, RelaySlot, RelayTeamView } from "../relayView.ts";
import { isRelay, relayStatusChoices, relayStatusOf, type RelayChange, type RelayStatusChoice } from "../relays.ts";
import { EmptyState } from "./EventDetailParts.tsx";
import "../entries.css";
import "../relays.css";

/** What the relay controls ask of their owner. */
export interface RelayActions {
  onRelay: (change: RelayChange) => void;
  /** Removes the team's entry on the event; `swimmers` is how many places it has taken. */
  onRemoveTeam: (teamIndex: number, eventId: string, teamNumber: number, swimmers: number) => void;
}

export interface RelayTeamsProps {
  event: Event;
  view: RelayEventView;
  hasClub: boolean;
  hasAthletes: boolean;
  actions: RelayActions;
  onNewClub: () => void;
  onNewAthlete: () => void;
}

// Icons made once: an unchanged element is not rendered again.
const icons = {
  up: <ChevronUp size={16} aria-hidden="true" />,
  down: <ChevronDown size={16} aria-hidden="true" />,
  remove: <X size={15} aria-hidden="true" />,
  problem: <TriangleAlert size={14} aria-hidden="true" />,
};

const teamGender = (gender: string) => (gender === "F" ? "Девушки" : gender === "M" ? "Юноши" : "Смешанная");

/**
 * The club's teams on a relay event, in place of the athlete rows; on an individual event, below
 * them, the teams a file entered there, to be removed.
 */
export const RelayTeams = memo(function RelayTeams(props: RelayTeamsProps) {
  const { event, view, actions } = props;
  const [showAll, setShowAll] = useState(false);
  const add = () => actions.onRelay({ kind: "add", eventId: event.id });
  if (!isRelay(event)) {
    return (
      <section className="sg-relays" aria-label="Эстафетные команды">
        <span className="sg-caption">ЭСТАФЕТНЫЕ КОМАНДЫ НА ЛИЧНОЙ ДИСТАНЦИИ</span>
        <ul className="sg-relay-teams">
          {view.teams.map((team) => (
            <li key={`${team.teamIndex}-${team.team.number}`} className="sg-relay-team sg-relay-wrong">
              <div className="sg-relay-top">
                <TeamName team={team} />
                <RemoveTeam event={event} team={team} actions={actions} />
              </div>
              <TeamProblems team={team} />
            </li>
          ))}
        </ul>
      </section>
    );
  }
  if (!props.hasClub) {
    return (
      <EmptyState
        message="Чтобы заявить эстафету, сначала создайте команду."
        label="Создать команду"
        onClick={props.onNewClub}
      />
    );
  }
  if (!props.hasAthletes) {
    return (
      <EmptyState message="В команде пока нет спортсменов." label="Добавить спортсмена" onClick={props.onNewAthlete} />
    );
  }
  return (
    <section className="sg-relays" aria-label="Эстафетные команды">
      <div className="sg-relays-head">
        <span className="sg-caption">
          ЭСТАФЕТНЫЕ КОМАНДЫ · <span className="sg-relays-race">{raceLabel(event)}</span>
        </span>
        <button
          type="button"
          className="sg-relays-all"
          aria-pressed={showAll}
          aria-label="Все спортсмены в списках"
          title="Показать в списках и неподходящих спортсменов, с причиной"
          onClick={() => setShowAll(!showAll)}
        >
          Все
        </button>
        {view.teams.length > 0 && (
          <button
            type="button"
            className="sg-add sg-relays-add"
            aria-label="Команда: добавить в эстафету"
            onClick={add}
          >
            Команда
          </button>
        )}
      </div>
      {view.teams.length === 0 ? (
        <EmptyState
          message="На эту эстафету пока не заявлено ни одной команды."
          label="Добавить эстафетную команду"
          onClick={add}
        />
      ) : (
        <ul className="sg-relay-teams">
          {view.teams.map((team) => (
            <RelayTeamCard
              key={`${team.teamIndex}-${team.team.number}`}
              event={event}
              team={team}
              showAll={showAll}
              actions={actions}
            />
          ))}
        </ul>
      )}
    </section>
  );
});

interface CardProps {
  event: Event;
  team: RelayTeamView;
  showAll: boolean;
  actions: RelayActions;
}

function RelayTeamCard({ event, team, showAll, actions }: CardProps) {
  const { teamIndex, entry } = team;
  const number = team.team.number;
  const address = { teamIndex, eventId: event.id };
  const of = `команды ${number}`;
  const id = useId();
  // After a move the focus follows the swimmer to its new leg.
  const [focusNext, setFocusNext] = useState<string | null>(null);
  const card = useRef<HTMLLIElement>(null);
  useEffect(() => {
    if (!focusNext) return;
    const target = card.current?.querySelector<HTMLButtonElement>(`[data-focus="${focusNext}"]`);
    (target && !target.disabled
      ? target
      : card.current?.querySelector<HTMLButtonElement>(`[data-leg]:not(:disabled)`)
    )?.focus();
    setFocusNext(null);
  }, [focusNext]);
  const move = (leg: number, by: -1 | 1) => {
    actions.onRelay({ kind: "move", ...address, leg, by });
    setFocusNext(`${leg + by}${by < 0 ? "up" : "down"}`);
  };
  const count = team.legs.length;
  const wrong = team.problems.length > 0 ? " sg-relay-wrong" : "";
  return (
    <li ref={card} className={`sg-relay-team${team.swimmers > 0 ? " sg-entered" : ""}${wrong}`}>
      <div className="sg-relay-top">
        <TeamName team={team} />
        <div className="sg-cell sg-cell-entry">
          <span className="sg-cell-time">
            <EntryTimeInput
              id={`${id}-time`}
              value={entry.entryTime || "NT"}
              distance={event.distance * count}
              label={`Время ${of}`}
              onChange={(text) => actions.onRelay({ kind: "time", ...address, entryTime: text })}
            />
            <RemoveTeam event={event} team={team} actions={actions} />
          </span>
          <select
            className="sg-status"
            aria-label={`Статус ${of}`}
            title="Тип заявки"
            value={relayStatusOf(entry)}
            onChange={(e) =>
              actions.onRelay({ kind: "status", ...address, value: e.currentTarget.value as RelayStatusChoice })
            }
          >
            <ReadStatusOption status={entry.status} />
            {relayStatusChoices.map((choice) => (
              <option key={choice.value} value={choice.value}>
                {choice.label}
              </option>
            ))}
          </select>
        </div>
      </div>
      <TeamProblems team={team} />
      {team.suggestion && (
        <p className="sg-relay-suggestion">
          Сумма лучших времён: <span className="sg-relay-time">{team.suggestion.label}</span>
          <button
            type="button"
            className="sg-secondary"
            aria-label={`Взять время ${team.suggestion.label} для ${of}`}
            onClick={() => {
              actions.onRelay({ kind: "time", ...address, entryTime: team.suggestion!.time });
              // The button goes with the suggestion: the focus moves to the time it gave.
              document.getElementById(`${id}-time`)?.focus();
            }}
          >
            Взять
          </button>
        </p>
      )}
      <ol className="sg-relay-legs">
        {team.legs.map((slot, i) => {
          const leg = i + 1;
          return (
            <li key={leg} className="sg-relay-leg">
              <span className="sg-number" aria-hidden="true">
                {leg}
              </span>
              <SlotSelect
                id={`${id}-${leg}`}
                label={`Этап ${leg} ${of}`}
                empty="— не выбран —"
                slot={slot}
                showAll={showAll}
                onPick={(athleteId) => actions.onRelay({ kind: "leg", ...address, leg, athleteId })}
              />
              <span className="sg-relay-moves">
                <button
                  type="button"
                  className="sg-icon-button"
                  aria-label={`Поднять этап ${leg} ${of}`}
                  title="Выше"
                  data-leg={leg}
                  data-focus={`${leg}up`}
                  disabled={leg === 1}
                  onClick={() => move(leg, -1)}
                >
                  {icons.up}
                </button>
                <button
                  type="button"
                  className="sg-icon-button"
                  aria-label={`Опустить этап ${leg} ${of}`}
                  title="Ниже"
                  data-leg={leg}
                  data-focus={`${leg}down`}
                  disabled={leg === count}
                  onClick={() => move(leg, 1)}
                >
                  {icons.down}
                </button>
              </span>
            </li>
          );
        })}
      </ol>
      <div className="sg-relay-reserves">
        <span className="sg-caption">ЗАПАСНЫЕ</span>
        {team.reserves.map((slot, reserve) => (
          <SlotSelect
            key={`${reserve}-${slot.athleteId}`}
            id={`${id}-r${reserve}`}
            label={`Запасной ${reserve + 1} ${of}`}
            empty="— убрать —"
            slot={slot}
            showAll={showAll}
            onPick={(athleteId) => actions.onRelay({ kind: "reserve", ...address, reserve, athleteId })}
          />
        ))}
        <SlotSelect
          id={`${id}-rnew`}
          label={`Новый запасной ${of}`}
          empty="+ запасной"
          slot={team.newReserve}
          showAll={showAll}
          onPick={(athleteId) =>
            athleteId && actions.onRelay({ kind: "reserve", ...address, reserve: team.reserves.length, athleteId })
          }
        />
      </div>
    </li>
  );
}

function TeamName({ team }: { team: RelayTeamView }) {
  return (
    <h4 className="sg-relay-name">
      Команда {team.team.number}
      {team.team.name && <span className="sg-relay-sub"> «{team.team.name}»</span>}
      <span className="sg-relay-sub"> · {teamGender(team.team.gender)}</span>
    </h4>
  );
}

function RemoveTeam({ event, team, actions }: { event: Event; team: RelayTeamView; actions: RelayActions }) {
  const number = team.team.number;
  return (
    <button
      type="button"
      className="sg-icon-button sg-remove"
      title="Убрать команду"
      aria-label={`Убрать команду ${number}`}
      onClick={() => actions.onRemoveTeam(team.teamIndex, event.id, number, team.swimmers)}
    >
      {icons.remove}
    </button>
  );
}

/** What the export would refuse in the team, as it is built. */
function TeamProblems({ team }: { team: RelayTeamView }) {
  if (team.problems.length === 0) return null;
  return (
    <ul className="sg-relay-problems" aria-label={`Ошибки команды ${team.team.number}`}>
      {team.problems.map((problem, i) => (
        <li key={i}>
          {icons.problem}
          {problem}
        </li>
      ))}
    </ul>
  );
}

interface SlotSelectProps {
  id: string;
  label: string;
  /** The text of the empty choice. */
  empty: string;
  slot: RelaySlot;
  showAll: boolean;
  onPick: (athleteId: string) => void;
}

/** The roster for one place: athletes who fit; with "Все" also the others, not choosable, with the reason. */
function SlotSelect({ id, label, empty, slot, showAll, onPick }: SlotSelectProps) {
  const chosen = slot.candidates.find((c) => c.athlete.id === slot.athleteId);
  return (
    <select
      id={id}
      className="sg-relay-select"
      aria-label={label}
      value={slot.athleteId}
      onChange={(e) => onPick(e.currentTarget.value)}
    >
      <option value="">{empty}</option>
      {slot.athleteId && !chosen && <option value={slot.athleteId}>Спортсмен не найден в составе</option>}
      {slot.candidates.map(({ athlete, reason }) =>
        reason === null || athlete.id === slot.athleteId ? (
          <option key={athlete.id} value={athlete.id}>
            {personName(athlete)} · {birthYear(athlete)}
            {reason !== null && ` — ${reason}`}
          </option>
        ) : (
          showAll && (
            <option key={athlete.id} value={athlete.id} disabled>
              {personName(athlete)} — {reason}
            </option>
          )
        ),
      )}
    </select>
  );
}
