import { Search } from "lucide-react";
import { useState } from "react";
import type { Athlete, Event, Meet } from "../../core/index.ts";
import { distanceLabel } from "../../draft/names.ts";
import {
  ageGroupsText,
  athleteGender,
  athleteName,
  birthYear,
  initials,
  pickerCards,
  pickerLengths,
  sessionIdsInUse,
  sessionTitle,
  strokeTitle,
  eventGender,
  type PickerFilters,
} from "../derive.ts";
import { Dialog } from "./Dialog.tsx";

export function EventPicker({
  meet,
  athlete,
  onAdd,
  onClose,
}: {
  meet: Meet;
  athlete: Athlete;
  onAdd: (event: Event) => void;
  onClose: () => void;
}) {
  const [filters, setFilters] = useState<PickerFilters>({ length: "all", query: "", sessionId: "all", showAll: false });
  const set = (patch: Partial<PickerFilters>) => setFilters({ ...filters, ...patch });
  const cards = pickerCards(meet, athlete, filters);
  const lengths: (number | "all")[] = ["all", ...pickerLengths(meet)];
  return (
    <Dialog
      title="Дистанции для заявки"
      description="Выберите подходящие старты из программы соревнований."
      onClose={onClose}
    >
      <div className="le-picker">
        <div className="le-picker-who">
          <span className="le-initials" aria-hidden="true">
            {initials(athlete)}
          </span>
          <div>
            <p className="le-eyebrow">Добавляем спортсмену</p>
            <p className="le-preview-name">{athleteName(athlete)}</p>
            <p className="le-sub">
              {birthYear(athlete)} г.р. · {athleteGender(athlete.gender)}
            </p>
          </div>
          <p className="le-mono le-picker-entered">{athlete.entries.length} в заявке</p>
        </div>
        <div className="le-picker-filters">
          <p className="le-picker-available">
            Длина дистанции <span className="le-sub">{cards.length} доступно в списке</span>
          </p>
          <div className="le-segmented" role="group" aria-label="Длина дистанции">
            {lengths.map((length) => (
              <button
                key={length}
                type="button"
                aria-pressed={filters.length === length}
                onClick={() => set({ length })}
              >
                {length === "all" ? "Все" : `${length} м`}
              </button>
            ))}
          </div>
          <div className="le-picker-row">
            <label className="le-search">
              <Search size={16} aria-hidden="true" />
              <input
                type="search"
                aria-label="Поиск дистанции"
                placeholder="Стиль плавания или №"
                value={filters.query}
                onChange={(e) => set({ query: e.target.value })}
              />
            </label>
            <select
              aria-label="Сессия для выбора дистанции"
              value={filters.sessionId}
              onChange={(e) => set({ sessionId: e.target.value })}
            >
              <option value="all">Все сессии</option>
              {sessionIdsInUse(meet).map((id) => (
                <option key={id} value={id}>
                  {sessionTitle(meet, id)}
                </option>
              ))}
            </select>
          </div>
          <label className="le-check">
            <input type="checkbox" checked={filters.showAll} onChange={(e) => set({ showAll: e.target.checked })} />
            Показать также недоступные по возрасту или полу
          </label>
        </div>
        <ul className="le-picker-list" aria-label="Подходящие дистанции">
          {cards.map(({ event, eligible, reason, entered }) => (
            <li
              key={event.id}
              className={entered ? "le-pick le-pick-added" : eligible ? "le-pick" : "le-pick le-pick-off"}
            >
              <div>
                <p className="le-pick-title">
                  <span className="le-distance">{distanceLabel(event)}</span> {strokeTitle(event)}{" "}
                  <span className="le-sub">{eventGender(event)}</span>
                </p>
                <p className="le-sub">
                  № {event.number || "—"} · {sessionTitle(meet, event.sessionId)} ·{" "}
                  {ageGroupsText(event) || "Любой возраст"}
                </p>
                {!eligible && <p className="le-pick-reason">{reason || "Не подходит по возрасту или полу"}</p>}
              </div>
              <button
                type="button"
                className={entered || !eligible ? "kv-button" : "kv-button kv-button-primary"}
                disabled={entered || !eligible}
                onClick={() => onAdd(event)}
              >
                {entered ? "Добавлена" : eligible ? "Добавить" : "Недоступна"}
              </button>
            </li>
          ))}
        </ul>
        {cards.length === 0 && (
          <div className="le-empty">
            <p className="le-empty-title">Нет дистанций по фильтрам</p>
            <p>Выберите другую длину, сессию или разрешите просмотр недоступных стартов.</p>
          </div>
        )}
        <div className="le-dialog-buttons">
          <p className="le-sub">
            {athlete.entries.length} заявлено · {meet.events.length} в программе
          </p>
          <button type="button" className="kv-button kv-button-primary" onClick={onClose}>
            Готово
          </button>
        </div>
      </div>
    </Dialog>
  );
}
