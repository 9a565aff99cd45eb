import { Pencil, Plus, Search } from "lucide-react";
import { useState, type FormEvent } from "react";
import type { Athlete, Club, Meet } from "../../core/index.ts";
import { athleteNouns, countLabel, entryNouns, newId } from "../../draft/names.ts";
import { rankOf, ranks } from "../../ui/AthleteForm.tsx";
import {
  athleteGender,
  athleteGroups,
  entryCount,
  athleteName,
  athleteWord,
  distanceWord,
  entryLabel,
  initials,
  showDate,
} from "../derive.ts";
import type { Action, GenderFilter, LegacyState } from "../state.ts";
import { Dialog } from "./Dialog.tsx";

type Props = { state: LegacyState; club: Club | undefined; dispatch: (action: Action) => void };

const genders: [GenderFilter, string][] = [
  ["all", "Все"],
  ["M", "Мужчины"],
  ["F", "Женщины"],
];

export function AthleteCard({
  meet,
  athlete,
  onOpen,
  onEdit,
}: {
  meet: Meet;
  athlete: Athlete;
  onOpen: () => void;
  onEdit: () => void;
}) {
  const shown = athlete.entries.slice(0, 3);
  const more = athlete.entries.length - shown.length;
  const name = athleteName(athlete);
  return (
    <li className="le-card">
      <button type="button" className="le-card-open" onClick={onOpen}>
        <span className="le-initials" aria-hidden="true">
          {initials(athlete)}
        </span>
        <span className="le-card-name">{name}</span>
        <span className="le-sub">
          {showDate(athlete.birthDate)} · {athleteGender(athlete.gender)}
          {rankOf(athlete) ? ` · ${rankOf(athlete)}` : ""}
        </span>
      </button>
      <p className="le-card-starts">
        {shown.length === 0
          ? "Стартов пока нет"
          : shown.map((entry) => (
              <span key={entry.eventId} className="le-chip">
                {entryLabel(meet, entry)}
              </span>
            ))}
        {more > 0 && <span className="le-chip le-chip-more">+{more}</span>}
      </p>
      <p className="le-card-foot">
        <span className="le-mono">
          {athlete.entries.length} {distanceWord(athlete.entries.length)}
        </span>
        <button
          type="button"
          className="kv-icon-button"
          aria-label={`Изменить ${name}`}
          title="Редактировать спортсмена"
          onClick={onEdit}
        >
          <Pencil size={16} aria-hidden="true" />
        </button>
      </p>
    </li>
  );
}

export function AthletesSection({ state, club, dispatch }: Props) {
  const groups = athleteGroups(club, state.athleteQuery, state.genderFilter);
  const entries = club ? entryCount(club) : 0;
  const add = () => dispatch({ type: "openDialog", dialog: "athlete", editedAthlete: null });
  return (
    <section className="le-athletes" aria-label="Спортсмены команды">
      <div className="le-section-head">
        <div>
          <p className="le-eyebrow">Состав команды</p>
          <h2 className="le-section-title">{club?.shortName || club?.name || "Новая команда"}</h2>
          <p className="le-sub">
            {countLabel(club?.athletes.length ?? 0, athleteNouns)} · {countLabel(entries, entryNouns)} на дистанции
          </p>
        </div>
        <button type="button" className="kv-button kv-button-primary" onClick={add}>
          <Plus size={16} aria-hidden="true" />
          Добавить спортсмена
        </button>
      </div>
      <div className="le-tools">
        <label className="le-search">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            aria-label="Поиск спортсменов"
            placeholder="Найти по ФИО"
            value={state.athleteQuery}
            onChange={(e) => dispatch({ type: "set", patch: { athleteQuery: e.target.value } })}
          />
        </label>
        <div className="le-segmented" role="group" aria-label="Фильтр по полу">
          {genders.map(([value, label]) => (
            <button
              key={value}
              type="button"
              aria-pressed={state.genderFilter === value}
              onClick={() => dispatch({ type: "set", patch: { genderFilter: value } })}
            >
              {label}
            </button>
          ))}
        </div>
      </div>
      {groups.map((group) => (
        <section key={group.year} className="le-year" aria-label={`${group.year} год рождения`}>
          <h3 className="le-year-head">
            {group.year} год рождения
            <span className="le-mono">
              {group.athletes.length} {athleteWord(group.athletes.length)}
            </span>
          </h3>
          <ul className="le-cards">
            {group.athletes.map((athlete) => (
              <AthleteCard
                key={athlete.id}
                meet={state.draft}
                athlete={athlete}
                onOpen={() =>
                  dispatch({ type: "selectAthlete", athleteId: athlete.id, view: "entries", detailOpen: true })
                }
                onEdit={() => {
                  dispatch({ type: "selectAthlete", athleteId: athlete.id });
                  dispatch({ type: "openDialog", dialog: "athlete", editedAthlete: athlete });
                }}
              />
            ))}
          </ul>
        </section>
      ))}
      {groups.length === 0 && (
        <div className="le-empty">
          <p className="le-empty-title">
            {club?.athletes.length ? "Никого не нашли" : "В команде пока нет спортсменов"}
          </p>
          <p>Сбросьте фильтр или добавьте участника.</p>
          <button type="button" className="kv-button" onClick={add}>
            Добавить спортсмена
          </button>
        </div>
      )}
    </section>
  );
}

/** The athlete dialog; `athlete` is the one edited, none for a new one. */
export function AthleteDialog(props: {
  athlete: Athlete | null;
  onSave: (athlete: Athlete) => void;
  onDelete: () => void;
  onClose: () => void;
}) {
  const { athlete } = props;
  const [f, setF] = useState({
    lastName: athlete?.lastName ?? "",
    firstName: athlete?.firstName ?? "",
    namePrefix: athlete?.namePrefix ?? "",
    birthDate: athlete?.birthDate ?? "",
    gender: athlete?.gender ?? "M",
    license: athlete?.license ?? "",
    rank: rankOf(athlete ?? undefined),
  });
  const field = (key: keyof typeof f) => ({
    value: f[key],
    onChange: (e: { target: { value: string } }) => setF({ ...f, [key]: e.target.value }),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const lastName = f.lastName.trim();
    const firstName = f.firstName.trim();
    if (!lastName || !firstName || !f.birthDate) return;
    const namePrefix = f.namePrefix.trim();
    props.onSave({
      id: athlete?.id ?? newId(),
      lastName,
      firstName,
      ...(namePrefix ? { namePrefix } : {}),
      birthDate: f.birthDate,
      gender: f.gender,
      license: f.license.trim(),
      ...(f.rank ? { rank: f.rank } : {}),
      entries: athlete?.entries ?? [],
    });
  };
  return (
    <Dialog
      title={athlete ? "Паспорт спортсмена" : "Добавить спортсмена"}
      description="Личные данные участника и параметры допуска к дистанциям."
      onClose={props.onClose}
    >
      <form className="le-form" onSubmit={submit} noValidate>
        <div className="le-form-fields">
          <fieldset className="le-part">
            <legend>
              <span className="le-part-number">01</span> Как зовут спортсмена
            </legend>
            <p className="le-part-lead">Фамилия и имя обязательны. Отчество хранится отдельно.</p>
            <label className="le-field">
              <span>Фамилия *</span>
              <input required placeholder="Иванов" autoComplete="family-name" data-autofocus {...field("lastName")} />
            </label>
            <label className="le-field">
              <span>Имя *</span>
              <input required placeholder="Александр" autoComplete="given-name" {...field("firstName")} />
            </label>
            <label className="le-field">
              <span>
                Отчество <small>необязательно</small>
              </span>
              <input placeholder="Александрович" autoComplete="additional-name" {...field("namePrefix")} />
            </label>
          </fieldset>
          <fieldset className="le-part">
            <legend>
              <span className="le-part-number">02</span> Данные для допуска
            </legend>
            <p className="le-part-lead">По дате рождения и полу проверяется программа стартов.</p>
            <div className="le-field-row">
              <label className="le-field">
                <span>Дата рождения *</span>
                <input type="date" required {...field("birthDate")} />
              </label>
              <label className="le-field">
                <span>Пол *</span>
                <select {...field("gender")}>
                  <option value="M">Мужской</option>
                  <option value="F">Женский</option>
                  <option value="N">Другой</option>
                </select>
              </label>
            </div>
            <div className="le-field-row">
              <label className="le-field">
                <span>
                  Разряд <small>необязательно</small>
                </span>
                <select {...field("rank")}>
                  <option value="">Не указан</option>
                  {ranks.map((rank) => (
                    <option key={rank} value={rank}>
                      {rank}
                    </option>
                  ))}
                </select>
                <small className="le-help">Печатается в заявке, в файл LENEX не выгружается.</small>
              </label>
              <label className="le-field">
                <span>
                  Лицензия <small>необязательно</small>
                </span>
                <input {...field("license")} />
                <small className="le-help">Выгружается в поле license без изменения значения.</small>
              </label>
            </div>
          </fieldset>
        </div>
        <aside className="le-preview" aria-label="Предпросмотр спортсмена">
          <p className="le-eyebrow">Карточка участника</p>
          <span className="le-initials le-initials-large" aria-hidden="true">
            {(f.firstName.slice(0, 1) || "•").toUpperCase()}
            {f.lastName.slice(0, 1).toUpperCase()}
          </span>
          <p className="le-preview-name">
            {f.lastName || "Фамилия"} {f.firstName || "Имя"} {f.namePrefix}
          </p>
          <dl className="le-facts">
            <dt>Год рождения</dt>
            <dd>{f.birthDate.slice(0, 4) || "Не указан"}</dd>
            <dt>Категория</dt>
            <dd>{athleteGender(f.gender)}</dd>
            <dt>Разряд</dt>
            <dd>{f.rank || "Не указан"}</dd>
            {athlete && (
              <>
                <dt>Дистанций в заявке</dt>
                <dd>{athlete.entries.length}</dd>
              </>
            )}
          </dl>
          <p className="le-note">Перед сохранением проверьте дату рождения: она влияет на доступные дистанции.</p>
        </aside>
        <div className="le-dialog-buttons">
          {athlete && (
            <button type="button" className="kv-button kv-button-danger" onClick={props.onDelete}>
              Удалить
            </button>
          )}
          <button type="button" className="kv-button" onClick={props.onClose}>
            Отмена
          </button>
          <button type="submit" className="kv-button kv-button-primary">
            {athlete ? "Сохранить изменения" : "Добавить спортсмена"}
          </button>
        </div>
      </form>
    </Dialog>
  );
}
