// An athlete's card: the athlete's data, the best time of every race kind swum, and every start.
import { Pencil } from "lucide-react";
import type { ReactNode } from "react";
import type { Athlete, Club } from "../../core/index.ts";
import { formatDate, fullName } from "../../draft/names.ts";
import { rankOf } from "../../ui/AthleteForm.tsx";
import type { TimeNote } from "../../draft/standards.ts";
import type { SwimPair } from "../history.ts";
import type { CardMode } from "../state.ts";
import { BackLink, DeleteIcon, PageHead } from "./Controls.tsx";
import { TimesTable } from "./TimesTable.tsx";

export interface AthleteCardProps {
  athlete: Athlete;
  club: Club;
  mode: CardMode;
  /** The rows of the current mode. */
  pairs: readonly SwimPair[];
  /** The standard mark of each row's time against the open meet. */
  notes?: readonly (TimeNote | null)[];
  /** The team's rank of each row's time, when the team has rank lists. */
  ranks?: readonly string[];
  /** The highest rank met and where it was first met; "" when none. */
  rankLine?: string;
  /** The progress chart, under the times. */
  chart?: ReactNode;
  onMode: (mode: CardMode) => void;
  onBack: () => void;
  onEdit: () => void;
  onRemove: () => void;
  onRemoveSwim: (pair: SwimPair) => void;
}

export function AthleteCard({
  athlete,
  club,
  mode,
  pairs,
  notes,
  ranks,
  rankLine,
  chart,
  onMode,
  onBack,
  onEdit,
  onRemove,
  onRemoveSwim,
}: AthleteCardProps) {
  const rank = rankOf(athlete);
  const license = athlete.license !== rank ? athlete.license : "";
  const facts = [formatDate(athlete.birthDate), club.name, rank, license].filter(Boolean).join(" · ");
  return (
    <div className="tm-page" data-page="athleteCard">
      <BackLink onClick={onBack}>К списку</BackLink>
      <PageHead heading={fullName(athlete)} line={facts}>
        <button type="button" className="tm-button" onClick={onEdit}>
          <Pencil size={16} aria-hidden="true" />
          Изменить
        </button>
        <DeleteIcon name="Удалить спортсмена" onClick={onRemove} />
      </PageHead>
      {rankLine && (
        <p className="tm-rank-line">
          <span className="tm-rank-line-label">Высший разряд:</span> {rankLine}
        </p>
      )}
      <div className="tm-switch" role="group" aria-label="Результаты спортсмена">
        <button type="button" className="tm-button" aria-pressed={mode === "best"} onClick={() => onMode("best")}>
          Лучшее время
        </button>
        <button type="button" className="tm-button" aria-pressed={mode === "all"} onClick={() => onMode("all")}>
          {`Все старты · ${athlete.swims?.length ?? 0}`}
        </button>
      </div>
      <TimesTable
        pairs={pairs}
        notes={notes}
        ranks={ranks}
        mode={mode === "best" ? "best" : "normal"}
        card
        onAthlete={() => {}}
        onRemove={onRemoveSwim}
      />
      {chart}
    </div>
  );
}
