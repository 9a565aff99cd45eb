import { Plus, Search } from "lucide-react";
import type { Athlete, Club, Event } from "../../core/index.ts";
import { countLabel, countNoun, distanceLabel, eventNouns } from "../../draft/names.ts";
import {
  athleteName,
  distanceWord,
  eligibility,
  entryFor,
  enteredEvents,
  eventEntryCount,
  eventGender,
  eventTitle,
  ledger,
  ledgerAgeText,
  sessionIdsInUse,
  sessionTime,
  sessionTitle,
  strokeTitle,
} from "../derive.ts";
import type { Action, LegacyState } from "../state.ts";

type Props = {
  state: LegacyState;
  club: Club | undefined;
  athlete: Athlete | undefined;
  dispatch: (action: Action) => void;
};

const genderWord = (gender: string) => (gender === "F" ? " девушки" : gender === "M" ? " юноши" : "");

function AthleteSelect({
  label,
  club,
  athlete,
  empty,
  dispatch,
}: { label: string; empty: string } & Omit<Props, "state">) {
  const athletes = club?.athletes ?? [];
  return (
    <label className="le-field le-field-inline">
      <span>Спортсмен</span>
      <select
        aria-label={label}
        value={athlete?.id ?? ""}
        onChange={(e) => dispatch({ type: "selectAthlete", athleteId: e.target.value })}
      >
        {athletes.length === 0 && <option value="">{empty}</option>}
        {athletes.map((a) => (
          <option key={a.id} value={a.id}>
            {athleteName(a)}
          </option>
        ))}
      </select>
    </label>
  );
}

function EventLine({ state, athlete, event, dispatch }: Omit<Props, "club"> & { event: Event }) {
  const entered = Boolean(entryFor(athlete, event.id));
  const verdict = eligibility(state, event);
  const hover = entered
    ? "Дистанция уже добавлена"
    : verdict.eligible
      ? `Добавить в заявку ${athleteName(athlete!)}`
      : verdict.reason;
  return (
    <li className="le-ledger-line">
      <span className={`le-gender le-gender-${event.gender === "F" ? "f" : event.gender === "M" ? "m" : "x"}`}>
        {eventGender(event)}
      </span>
      <span className="le-sub">
        № {event.number || "—"} · {ledgerAgeText(event)}
      </span>
      <span className="le-mono le-ledger-count">{eventEntryCount(state.draft, event.id)} заяв.</span>
      <button
        type="button"
        className={entered ? "le-add le-add-done" : "le-add"}
        aria-label={`${entered ? "В заявке " : "Добавить "}${eventTitle(event)}${genderWord(event.gender)}`}
        title={hover}
        disabled={entered || !verdict.eligible}
        onClick={() => dispatch({ type: "addEntry", event })}
      >
        <Plus size={16} aria-hidden="true" />
      </button>
    </li>
  );
}

export function ProgramSection({ state, club, athlete, dispatch }: Props) {
  const meet = state.draft;
  const blocks = ledger(meet, state.sessionFilter, state.eventQuery);
  const entered = enteredEvents(meet, athlete);
  const addAthlete = () => dispatch({ type: "openDialog", dialog: "athlete", editedAthlete: null });
  const clubLabel = club?.shortName || club?.name;
  return (
    <section className="le-program" aria-label="Программа соревнований">
      <div className="le-target">
        <p>
          Заявляем от команды <b>{clubLabel || "Не выбрана"}</b>
        </p>
        <AthleteSelect
          label="Спортсмен для заявки"
          empty="Добавьте спортсмена"
          club={club}
          athlete={athlete}
          dispatch={dispatch}
        />
        {!club?.athletes.length && (
          <button type="button" className="kv-button" onClick={addAthlete}>
            Добавить спортсмена
          </button>
        )}
      </div>
      <div className="le-program-layout">
        <nav className="le-rail" aria-label="Части программы">
          <p className="le-rail-title">Части программы</p>
          <div role="group" aria-label="Выбрать часть программы" className="le-rail-group">
            <button
              type="button"
              aria-pressed={state.sessionFilter === "all"}
              onClick={() => dispatch({ type: "set", patch: { sessionFilter: "all" } })}
            >
              <span>Вся программа</span>
              <span className="le-mono">{meet.events.length}</span>
            </button>
            {sessionIdsInUse(meet).map((id) => (
              <button
                key={id}
                type="button"
                aria-pressed={state.sessionFilter === id}
                onClick={() => dispatch({ type: "set", patch: { sessionFilter: id } })}
              >
                <span>{sessionTitle(meet, id)}</span>
                <span className="le-mono">{meet.events.filter((e) => e.sessionId === id).length}</span>
              </button>
            ))}
          </div>
          <p className="le-rail-hint">Программа из загруженного приглашения Lenex.</p>
        </nav>
        <div className="le-canvas">
          <div className="le-canvas-head">
            <h2 className="le-section-title">Расписание дистанций</h2>
            <label className="le-search">
              <Search size={16} aria-hidden="true" />
              <input
                type="search"
                aria-label="Поиск дистанции"
                placeholder="Найти дистанцию"
                value={state.eventQuery}
                onChange={(e) => dispatch({ type: "set", patch: { eventQuery: e.target.value } })}
              />
            </label>
          </div>
          {blocks.map((block) => (
            <section key={block.session.id} className="le-block" aria-label={sessionTitle(meet, block.session.id)}>
              <header className="le-block-head">
                <span className="le-block-number">{block.position}</span>
                <h3>{sessionTitle(meet, block.session.id)}</h3>
                <span className="le-sub">{sessionTime(block.session) || "Время не указано"}</span>
                <span className="le-mono le-block-count">
                  {block.count} {distanceWord(block.count)}
                </span>
              </header>
              {block.groups.map((group) => {
                const first = group.events[0];
                return (
                  <section key={group.key} className="le-group" aria-label={eventTitle(first)}>
                    <div className="le-group-title">
                      <span className="le-distance">{distanceLabel(first)}</span>
                      <span className="le-eyebrow">Дисциплина</span>
                      <span className="le-stroke">{strokeTitle(first)}</span>
                    </div>
                    <ul className="le-ledger-lines">
                      {group.events.map((event) => (
                        <EventLine key={event.id} state={state} athlete={athlete} event={event} dispatch={dispatch} />
                      ))}
                    </ul>
                  </section>
                );
              })}
            </section>
          ))}
          {blocks.length === 0 && (
            <div className="le-empty">
              <p className="le-empty-title">Дистанций не найдено</p>
              <p>Измените запрос или выберите другую часть программы.</p>
            </div>
          )}
        </div>
        <aside className="le-quick" aria-label="Быстрая заявка">
          <p className="le-eyebrow">Заявка на старты</p>
          <p className="le-quick-label">Твоя команда</p>
          <p className="le-sub">Подаём от одной команды за раз</p>
          <button type="button" className="le-quick-club" onClick={() => dispatch({ type: "setView", view: "clubs" })}>
            <b>{clubLabel || "Команда не выбрана"}</b>
            <span>{club?.region || club?.city || "Укажи регион"}</span>
          </button>
          <AthleteSelect
            label="Выбрать спортсмена для заявки"
            empty="Нет спортсменов"
            club={club}
            athlete={athlete}
            dispatch={dispatch}
          />
          {!club?.athletes.length && (
            <button type="button" className="kv-button" onClick={addAthlete}>
              Добавить спортсмена
            </button>
          )}
          <p className="le-quick-count">
            <b>{entered.length}</b> {countNoun(entered.length, eventNouns)} в заявке выбранного спортсмена
          </p>
          {entered.length === 0 ? (
            <p className="le-sub">
              Пока пусто. Нажми <b>+</b> напротив подходящей дистанции в программе.
            </p>
          ) : (
            <ul className="le-quick-list">
              {entered.slice(0, 6).map((event) => (
                <li key={event.id}>
                  <span>{distanceLabel(event)}</span> <span>{strokeTitle(event)}</span>{" "}
                  <span className="le-mono">{entryFor(athlete, event.id)?.entryTime || "NT"}</span>
                </li>
              ))}
            </ul>
          )}
          {entered.length > 6 && <p className="le-sub">И ещё {countLabel(entered.length - 6, eventNouns)}…</p>}
          <button
            type="button"
            className="kv-button kv-button-primary"
            disabled={!athlete}
            onClick={() => dispatch({ type: "setView", view: "entries" })}
          >
            Открыть заявку
          </button>
        </aside>
      </div>
    </section>
  );
}
