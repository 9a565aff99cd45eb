import { ArrowLeft, Plus, Search, Trash2, UserPlus } from "lucide-react";
import type { Athlete, Club } from "../../core/index.ts";
import { distanceLabel, genderLetter } from "../../draft/names.ts";
import { rankOf } from "../../ui/AthleteForm.tsx";
import { clubNotes } from "../../draft/standards.ts";
import { EntryTimeInput } from "../../ui/EntryTimeInput.tsx";
import { ReadStatusOption } from "../../ui/ReadStatusOption.tsx";
import { StandardMark } from "../../ui/StandardMark.tsx";
import {
  athleteName,
  birthYear,
  distanceWord,
  entryFor,
  entryGroups,
  eventGender,
  eventTitle,
  initials,
  listedAthletes,
  statusChanges,
  statusChoices,
  statusOf,
  strokeTitle,
  type StatusChoice,
} from "../derive.ts";
import type { Action, LegacyState } from "../state.ts";

type Props = {
  state: LegacyState;
  club: Club | undefined;
  athlete: Athlete | undefined;
  dispatch: (action: Action) => void;
};

const genderText = (gender: string) => (gender === "F" ? "Женщины" : gender === "N" ? "Небинарный" : "Мужчины");

export function EntriesSection({ state, club, athlete, dispatch }: Props) {
  const athletes = club?.athletes ?? [];
  const listed = listedAthletes(club, state.athleteQuery);
  const add = () => dispatch({ type: "openDialog", dialog: "athlete", editedAthlete: null });
  const pick = () => dispatch({ type: "openDialog", dialog: "event" });
  const groups = entryGroups(state.draft, athlete);
  const total = groups.reduce((n, g) => n + g.events.length, 0);
  const { noteOf } = clubNotes(state.draft, club);
  return (
    <div className={state.detailOpen ? "le-entries le-entries-detail" : "le-entries"}>
      <section className="le-roster" aria-label="Спортсмены">
        <div className="le-roster-head">
          <h2 className="le-section-title">
            Спортсмены <span className="le-mono">{athletes.length}</span>
          </h2>
          <button
            type="button"
            className="kv-icon-button"
            aria-label="Добавить спортсмена"
            title="Добавить спортсмена"
            onClick={add}
          >
            <UserPlus size={18} aria-hidden="true" />
          </button>
        </div>
        <label className="le-search" title="Поиск">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            aria-label="Поиск спортсмена"
            placeholder="Поиск спортсмена"
            value={state.athleteQuery}
            onChange={(e) => dispatch({ type: "set", patch: { athleteQuery: e.target.value } })}
          />
        </label>
        <ul className="le-roster-list">
          {listed.map((a) => (
            <li key={a.id}>
              <button
                type="button"
                className={a.id === athlete?.id ? "le-roster-row le-roster-current" : "le-roster-row"}
                aria-current={a.id === athlete?.id ? "true" : undefined}
                onClick={() => dispatch({ type: "selectAthlete", athleteId: a.id, detailOpen: true })}
              >
                <span className="le-initials" aria-hidden="true">
                  {initials(a)}
                </span>
                <span className="le-roster-name">
                  {athleteName(a)}
                  <span className="le-sub">
                    {birthYear(a)} г.р. · {genderLetter(a.gender)}
                  </span>
                </span>
                <span className={a.entries.length > 0 ? "le-badge le-badge-filled" : "le-badge"}>
                  {a.entries.length}
                </span>
              </button>
            </li>
          ))}
        </ul>
        {athletes.length === 0 && (
          <div className="le-empty">
            <p className="le-empty-title">Пока нет спортсменов</p>
            <p>Добавьте первого участника команды.</p>
            <button type="button" className="kv-button" onClick={add}>
              Добавить
            </button>
          </div>
        )}
        {athletes.length > 0 && listed.length === 0 && (
          <div className="le-empty">
            <p className="le-empty-title">Никого не нашли</p>
            <p>Попробуйте изменить запрос.</p>
          </div>
        )}
        <button type="button" className="kv-button le-roster-add" onClick={add}>
          <Plus size={16} aria-hidden="true" />
          Добавить спортсмена
        </button>
      </section>
      <section className="le-detail" aria-label="Заявки спортсмена">
        {!athlete ? (
          <div className="le-empty">
            <p className="le-empty-title">Выберите спортсмена</p>
            <p>Здесь появятся выбранные дистанции и заявочные времена.</p>
          </div>
        ) : (
          <>
            <header className="le-detail-head">
              <button
                type="button"
                className="kv-button kv-button-quiet le-back"
                onClick={() => dispatch({ type: "set", patch: { detailOpen: false } })}
              >
                <ArrowLeft size={16} aria-hidden="true" />К спортсменам
              </button>
              <span className="le-initials le-initials-large" aria-hidden="true">
                {initials(athlete)}
              </span>
              <div className="le-detail-who">
                <p className="le-eyebrow">Заявка спортсмена</p>
                <h2 className="le-section-title">{athleteName(athlete)}</h2>
                <p className="le-sub">
                  {birthYear(athlete)} г.р. · {genderText(athlete.gender)}
                  {rankOf(athlete) ? ` · ${rankOf(athlete)}` : ""}
                </p>
              </div>
              <button
                type="button"
                className="kv-button"
                onClick={() => dispatch({ type: "openDialog", dialog: "athlete", editedAthlete: athlete })}
              >
                Изменить
              </button>
            </header>
            <div className="le-detail-sub">
              <h3>
                Дистанции в заявке{" "}
                <span className="le-mono">
                  {total} из {state.draft.events.length}
                </span>
              </h3>
              <button type="button" className="kv-button kv-button-primary" onClick={pick}>
                <Plus size={16} aria-hidden="true" />
                Добавить дистанцию
              </button>
            </div>
            {groups.map((group) => (
              <section key={group.sessionId} className="le-entry-group" aria-label={group.title}>
                <h4 className="le-entry-group-head">
                  <span>{group.title}</span>
                  <span className="le-sub">{group.time}</span>
                  <span className="le-mono">
                    {group.events.length} {distanceWord(group.events.length)}
                  </span>
                </h4>
                <ul className="le-entry-lines">
                  {group.events.map((event) => {
                    const entry = entryFor(athlete, event.id)!;
                    const title = eventTitle(event);
                    const note = noteOf(athlete, entry);
                    const markId = `le-mark-${event.id}`;
                    return (
                      <li key={event.id} className="le-entry-line">
                        <span className="le-distance">{distanceLabel(event)}</span>
                        <span className="le-entry-what">
                          <b>{strokeTitle(event)}</b>
                          <span className="le-sub">
                            № {event.number || "—"} · {eventGender(event)}
                          </span>
                        </span>
                        <label className="le-control">
                          <span>Заявочное время</span>
                          <EntryTimeInput
                            label={`Время ${title}`}
                            distance={event.distance}
                            value={entry.entryTime || "NT"}
                            describedBy={note ? markId : undefined}
                            onChange={(entryTime) =>
                              dispatch({ type: "setEntry", eventId: event.id, changes: { entryTime } })
                            }
                          />
                          <StandardMark id={markId} note={note} />
                        </label>
                        <label className="le-control">
                          <span>Статус заявки</span>
                          <select
                            aria-label={`Статус заявки ${title}`}
                            value={statusOf(entry)}
                            onChange={(e) =>
                              dispatch({
                                type: "setEntry",
                                eventId: event.id,
                                changes: statusChanges(e.target.value as StatusChoice),
                              })
                            }
                          >
                            <ReadStatusOption status={entry.status} />
                            {statusChoices.map(([value, label]) => (
                              <option key={value} value={value}>
                                {label}
                              </option>
                            ))}
                          </select>
                        </label>
                        <button
                          type="button"
                          className="kv-icon-button"
                          title="Убрать дистанцию"
                          aria-label={`Убрать ${title}`}
                          onClick={() => dispatch({ type: "removeEntry", eventId: event.id })}
                        >
                          <Trash2 size={16} aria-hidden="true" />
                        </button>
                      </li>
                    );
                  })}
                </ul>
              </section>
            ))}
            {total === 0 && (
              <div className="le-empty">
                <p className="le-empty-title">Дистанции пока не выбраны</p>
                <p>Добавьте дистанции из программы соревнований и укажите заявочные времена.</p>
                <button type="button" className="kv-button" onClick={pick}>
                  Выбрать дистанции
                </button>
              </div>
            )}
            <footer className="le-detail-foot">
              <p>NT — время не указано. X — вне конкурса; H требует уточнения для экспорта.</p>
              <p className="le-mono">Всего: {total}</p>
            </footer>
          </>
        )}
      </section>
    </div>
  );
}
