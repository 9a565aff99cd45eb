// The section rail: the sheet screen shows it in the desktop edition and in team lessons. It belongs
// to the sheet's own code, so it imports nothing of the team section that runs.
import { ClipboardList, Timer, Users } from "lucide-react";
import type { ReactNode } from "react";
import type { RailSection, TeamPage } from "./state.ts";
import "./hosting.css";

export interface SectionRailProps {
  /** The sheet's `section`: null for the entry sheet. */
  section: TeamPage | null;
  busy: boolean;
  /** `changeSection` with the label pressed. */
  onSection: (name: RailSection) => void;
  /** In a team lesson while a team page is shown: below 791 px of width the rail becomes a bar across the top. */
  topBar?: boolean;
}

const items = [
  { name: "Заявка", Icon: ClipboardList },
  { name: "Команда", Icon: Users },
  { name: "Результаты", Icon: Timer },
] as const;

export function SectionRail({ section, busy, onSection, topBar = false }: SectionRailProps) {
  const current: RailSection = section === null || section === "pick" ? "Заявка" : section;
  return (
    <nav className={topBar ? "tm-rail tm-rail--top" : "tm-rail"} aria-label="Разделы">
      <img className="tm-rail-mark" src="/brand-mark.svg" alt="Квилта" width="36" height="36" />
      {items.map(({ name, Icon }) => (
        <button
          key={name}
          type="button"
          className="tm-rail-item"
          aria-current={name === current ? "page" : undefined}
          disabled={busy}
          onClick={() => onSection(name)}
        >
          <Icon className="tm-rail-icon" aria-hidden="true" size={22} strokeWidth={1.75} />
          <span>{name}</span>
        </button>
      ))}
    </nav>
  );
}

/** Whatever stands beside the rail: the entry sheet or a team page, with room left for the rail. */
export function BesideRail({ topBar = false, children }: { topBar?: boolean; children: ReactNode }) {
  return <div className={topBar ? "tm-beside-rail tm-beside-rail--top" : "tm-beside-rail"}>{children}</div>;
}
