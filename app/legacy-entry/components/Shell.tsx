import { CalendarDays, ClipboardList, Download, Menu, Shield, Upload, Users } from "lucide-react";
import { athleteNouns, countLabel } from "../../draft/names.ts";
import type { View } from "../state.ts";

export interface SectionCounts {
  program: number;
  clubs: number;
  athletes: number;
  entries: number;
}

const sections: { view: View; label: string; Icon: typeof Users }[] = [
  { view: "program", label: "Программа", Icon: CalendarDays },
  { view: "clubs", label: "Команды", Icon: Shield },
  { view: "athletes", label: "Спортсмены", Icon: Users },
  { view: "entries", label: "Заявки", Icon: ClipboardList },
];

export function Nav({
  view,
  counts,
  open,
  onChoose,
}: {
  view: View;
  counts: SectionCounts;
  open: boolean;
  onChoose: (view: View) => void;
}) {
  return (
    <nav className={open ? "le-nav le-nav-open" : "le-nav"} aria-label="Порядок работы" id="le-nav">
      <div className="le-mark" aria-hidden="true">
        <span className="le-mark-letter">l·</span>Lenex
      </div>
      <p className="le-nav-title">Разделы</p>
      <ul className="le-nav-list">
        {sections.map(({ view: v, label, Icon }) => (
          <li key={v}>
            <button
              type="button"
              className="le-nav-button"
              aria-current={v === view ? "page" : undefined}
              onClick={() => onChoose(v)}
            >
              <Icon size={18} aria-hidden="true" />
              <span className="le-nav-label">{label}</span>
              <span className="le-nav-count">{counts[v]}</span>
            </button>
          </li>
        ))}
      </ul>
      <a className="le-nav-back" href="/">
        Новый редактор заявок
      </a>
      <p className="le-nav-foot">
        LNX <span>3.0</span>
      </p>
    </nav>
  );
}

export interface MeetLine {
  overline: string;
  name: string;
  course: string;
}

export function TopBar(props: {
  meet: MeetLine;
  busy: boolean;
  navOpen: boolean;
  onMenu: () => void;
  onOpen: () => void;
  onExport: () => void;
}) {
  const { meet, busy } = props;
  return (
    <header className="le-top">
      <button
        type="button"
        className="kv-icon-button le-menu"
        aria-label="Открыть разделы"
        aria-expanded={props.navOpen}
        aria-controls="le-nav"
        onClick={props.onMenu}
      >
        <Menu size={20} aria-hidden="true" />
      </button>
      <div className="le-meet">
        <p className="le-overline">{meet.overline}</p>
        <p className="le-meet-name">{meet.name}</p>
        <p className="le-course">{meet.course}</p>
      </div>
      <div className="le-top-actions">
        <button type="button" className="kv-button" aria-label="Загрузить Lenex" disabled={busy} onClick={props.onOpen}>
          <Upload size={16} aria-hidden="true" />
          {busy ? "Чтение файла…" : "Загрузить Lenex"}
        </button>
        <button
          type="button"
          className="kv-button kv-button-primary"
          aria-label="Экспорт Lenex"
          onClick={props.onExport}
        >
          <Download size={16} aria-hidden="true" />
          Скачать заявку
        </button>
      </div>
    </header>
  );
}

const heads: Record<View, [eyebrow: string, title: string, lead: string]> = {
  program: [
    "События / программа",
    "Программа заплывов",
    "Ознакомьтесь с дистанциями и категориями перед подачей заявки.",
  ],
  clubs: ["Справочник / команды", "Команды", "Выберите команду, с которой будете работать, или создайте новую."],
  athletes: ["Состав / участники", "Состав команды", "Добавьте участников и проверьте их данные."],
  entries: [
    "Рабочая заявка / времена",
    "Заявочные времена",
    "Выберите дистанции и заполните заявочные времена спортсменов.",
  ],
};

export function PageHead({ view, counter }: { view: View; counter?: string }) {
  const [eyebrow, title, lead] = heads[view];
  return (
    <div className="le-head">
      <div>
        <p className="le-eyebrow">{eyebrow}</p>
        <h1 className="le-title">{title}</h1>
        <p className="le-lead">{lead}</p>
      </div>
      {counter && <p className="le-counter">{counter}</p>}
    </div>
  );
}

export function DemoNotice({ onOpen }: { onOpen: () => void }) {
  return (
    <aside className="le-demo" aria-label="Тестовые данные">
      <div>
        <p className="le-demo-title">Это тестовые данные</p>
        <p className="le-demo-text">Загрузи своё приглашение .lxf или .lef, чтобы начать работу.</p>
      </div>
      <button type="button" className="kv-button" onClick={onOpen}>
        Выбрать файл{" "}
      </button>
    </aside>
  );
}

export function ClubBar({
  name,
  place,
  athletes,
  onChange,
}: {
  name: string;
  place: string;
  athletes: number;
  onChange: () => void;
}) {
  return (
    <div className="le-clubbar">
      <p className="le-clubbar-label">Выбранная команда</p>
      <p className="le-clubbar-name">{name}</p>
      <p className="le-clubbar-meta">
        {place} <span aria-hidden="true">/</span> {countLabel(athletes, athleteNouns)}
      </p>
      <button type="button" className="kv-button kv-button-quiet" onClick={onChange}>
        Сменить команду{" "}
      </button>
    </div>
  );
}
