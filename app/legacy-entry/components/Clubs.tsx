import { Pencil, Plus, Search } from "lucide-react";
import { useState, type FormEvent } from "react";
import type { Club } from "../../core/index.ts";
import { athleteNouns, countNoun, entryNouns, newId } from "../../draft/names.ts";
import { clubPlace, currentClub, entryCount, listedClubs } from "../derive.ts";
import type { Action, LegacyState } from "../state.ts";
import { Dialog } from "./Dialog.tsx";

type Props = { state: LegacyState; dispatch: (action: Action) => void };

export function ClubsSection({ state, dispatch }: Props) {
  const current = currentClub(state);
  const rows = listedClubs(state.draft, state.clubQuery);
  const edit = (club: Club) => {
    dispatch({ type: "selectClub", clubId: club.id });
    dispatch({ type: "openDialog", dialog: "club", newClub: false });
  };
  return (
    <section className="le-clubs" aria-label="Команды соревнования">
      <div className="le-tools">
        <label className="le-search">
          <Search size={16} aria-hidden="true" />
          <input
            type="search"
            aria-label="Поиск команды"
            placeholder="Название, город или регион"
            value={state.clubQuery}
            onChange={(e) => dispatch({ type: "set", patch: { clubQuery: e.target.value } })}
          />
        </label>
        <button
          type="button"
          className="kv-button kv-button-primary"
          onClick={() => dispatch({ type: "openDialog", dialog: "club", newClub: true })}
        >
          <Plus size={16} aria-hidden="true" />
          Новая команда
        </button>
      </div>
      <div className="le-clubs-layout">
        <div className="le-directory">
          <table className="le-table">
            <thead>
              <tr>
                <th scope="col">№</th>
                <th scope="col">Команда</th>
                <th scope="col">Город / регион</th>
                <th scope="col">Спортсмены</th>
                <th scope="col">Заявки</th>
                <th scope="col">Действия</th>
              </tr>
            </thead>
            <tbody>
              {rows.map((club, index) => {
                const isCurrent = club.id === current?.id;
                return (
                  <tr key={club.id} className={isCurrent ? "le-row-current" : undefined}>
                    <td className="le-mono">{String(index + 1).padStart(2, "0")}</td>
                    <td>
                      <button
                        type="button"
                        className="le-link"
                        onClick={() => dispatch({ type: "openClub", clubId: club.id })}
                      >
                        {club.name}
                      </button>
                      <p className="le-sub">
                        {club.shortName && club.shortName !== club.name ? `${club.shortName} · ` : ""}
                        {club.nation || "RUS"}
                        {isCurrent && <span className="le-tag">выбрана</span>}
                      </p>
                    </td>
                    <td data-label="Город / регион">{clubPlace(club) || "Не указан"}</td>
                    <td className="le-mono" data-label="Спортсмены">
                      {club.athletes.length} чел.
                    </td>
                    <td className="le-mono" data-label="Заявки">
                      {entryCount(club)} дист.
                    </td>
                    <td className="le-cell-actions">
                      <div className="le-actions">
                        <button
                          type="button"
                          className="kv-icon-button"
                          aria-label={`Изменить ${club.name}`}
                          title="Изменить данные команды"
                          onClick={() => edit(club)}
                        >
                          <Pencil size={16} aria-hidden="true" />
                        </button>
                        <button
                          type="button"
                          className="kv-button kv-button-quiet"
                          onClick={() => dispatch({ type: "openClub", clubId: club.id })}
                        >
                          Открыть
                        </button>
                      </div>
                    </td>
                  </tr>
                );
              })}
            </tbody>
          </table>
          {rows.length === 0 && (
            <div className="le-empty">
              <p className="le-empty-title">
                {state.draft.clubs.length > 0 ? "Команды не найдены" : "Добавьте свою команду"}
              </p>
              <p>
                {state.draft.clubs.length > 0
                  ? "Измените запрос или создайте новую."
                  : "Сначала создайте команду, затем добавляйте спортсменов."}
              </p>
            </div>
          )}
        </div>
        <aside className="le-inspector" aria-label="Выбранная команда">
          <p className="le-eyebrow">Сейчас выбрана</p>
          <p className="le-inspector-name">{current?.name ?? "Команда не выбрана"}</p>
          <p className="le-sub">{(current && clubPlace(current)) || "Местоположение не указано"}</p>
          <p className="le-inspector-counts">
            <span>
              <b>{current?.athletes.length ?? 0}</b> {countNoun(current?.athletes.length ?? 0, athleteNouns)}
            </span>
            <span>
              <b>{current ? entryCount(current) : 0}</b> {countNoun(current ? entryCount(current) : 0, entryNouns)}
            </span>
          </p>
          <button
            type="button"
            className="kv-button kv-button-primary"
            disabled={!current}
            onClick={() => current && dispatch({ type: "openClub", clubId: current.id })}
          >
            К спортсменам
          </button>
          <button
            type="button"
            className="kv-button"
            disabled={!current}
            onClick={() => dispatch({ type: "openDialog", dialog: "club", newClub: false })}
          >
            Редактировать команду
          </button>
          <p className="le-note">В экспорт попадут только заявки этой команды.</p>
        </aside>
      </div>
      <p className="le-hint">
        На экспорт отправляется заявка выбранной команды. Данные других клубов остаются в вашем черновике.
      </p>
    </section>
  );
}

/** The club dialog; `club` is the club edited, none for a new one. */
export function ClubDialog({
  club,
  onSave,
  onClose,
}: {
  club: Club | undefined;
  onSave: (club: Club) => void;
  onClose: () => void;
}) {
  const [fields, setFields] = useState({
    name: club?.name ?? "",
    shortName: club?.shortName ?? "",
    city: club?.city ?? "",
    region: club?.region ?? "",
    nation: club ? (club.nation ?? "") : "RUS",
  });
  const field = (key: keyof typeof fields) => ({
    value: fields[key],
    onChange: (e: { target: { value: string } }) =>
      setFields({ ...fields, [key]: key === "nation" ? e.target.value.toUpperCase() : e.target.value }),
  });
  const submit = (event: FormEvent) => {
    event.preventDefault();
    const name = fields.name.trim();
    if (!name) return;
    onSave({
      ...club,
      id: club?.id ?? newId(),
      name,
      shortName: fields.shortName.trim(),
      city: fields.city.trim(),
      region: fields.region.trim(),
      nation: fields.nation.trim(),
      athletes: club?.athletes ?? [],
    });
  };
  const place = [fields.city.trim(), fields.region.trim()].filter(Boolean).join(" · ");
  return (
    <Dialog
      title={club ? "Данные команды" : "Новая команда"}
      description="Оформление команды для заявки на соревнование."
      onClose={onClose}
    >
      <form className="le-form" onSubmit={submit} noValidate>
        <div className="le-form-fields">
          <fieldset className="le-part">
            <legend>
              <span className="le-part-number">01</span> Название
            </legend>
            <p className="le-part-lead">Именно это имя увидит организатор в LENEX-файле.</p>
            <label className="le-field">
              <span>Полное название *</span>
              <input required placeholder="Спортивная школа «Олимп»" data-autofocus {...field("name")} />
            </label>
            <label className="le-field">
              <span>
                Краткое название <small>необязательно</small>
              </span>
              <input placeholder="СШ Олимп" {...field("shortName")} />
              <small className="le-help">Используется в компактных списках и названии файла.</small>
            </label>
          </fieldset>
          <fieldset className="le-part">
            <legend>
              <span className="le-part-number">02</span> Представительство
            </legend>
            <p className="le-part-lead">Город, регион и страна — разные поля.</p>
            <div className="le-field-row">
              <label className="le-field">
                <span>Город</span>
                <input placeholder="Москва" {...field("city")} />
              </label>
              <label className="le-field">
                <span>Регион</span>
                <input placeholder="МОС" {...field("region")} />
              </label>
            </div>
            <label className="le-field">
              <span>Код страны</span>
              <input maxLength={3} placeholder="RUS" {...field("nation")} />
              <small className="le-help">Трёхбуквенный код, например RUS.</small>
            </label>
          </fieldset>
        </div>
        <aside className="le-preview" aria-label="Предпросмотр команды">
          <p className="le-eyebrow">Команда в заявке</p>
          <p className="le-preview-name">{fields.name.trim() || "Название команды"}</p>
          {fields.shortName.trim() && <p className="le-sub">{fields.shortName}</p>}
          <dl className="le-facts">
            <dt>Место</dt>
            <dd>{place || "Не указано"}</dd>
            <dt>Страна</dt>
            <dd>{fields.nation || "—"}</dd>
            {club && (
              <>
                <dt>Спортсменов</dt>
                <dd>{club.athletes.length}</dd>
                <dt>Дистанций</dt>
                <dd>{entryCount(club)}</dd>
              </>
            )}
          </dl>
          <p className="le-note">Изменения не затронут уже созданных спортсменов и их заявки.</p>
        </aside>
        <div className="le-dialog-buttons">
          <button type="button" className="kv-button" onClick={onClose}>
            Отмена
          </button>
          <button type="submit" className="kv-button kv-button-primary">
            Сохранить команду
          </button>
        </div>
      </form>
    </Dialog>
  );
}
