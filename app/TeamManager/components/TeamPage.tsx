// The page "Команда": the clubs of the roster, or the athletes of one club or of a search.
import { Pencil, Plus } from "lucide-react";
import type { ReactNode } from "react";
import type { Athlete, Club } from "../../core/index.ts";
import { formatDate, fullName } from "../../draft/names.ts";
import { rankOf } from "../../ui/AthleteForm.tsx";
import { swimCount } from "../history.ts";
import { noRank } from "../state.ts";
import type { TeamDatabase } from "../store.ts";
import { AthleteLink, ClubSelect, DeleteIcon, PageHead, SearchField, TableHead } from "./Controls.tsx";

export interface TeamPageProps {
  database: TeamDatabase;
  clubId: string | null;
  search: string;
  athletes: readonly { athlete: Athlete; club: Club }[];
  /** The load button; none in a team lesson. */
  load: ReactNode;
  /** The team's rank lists, the copy of the base and the reminder; none in a team lesson. */
  season?: ReactNode;
  /** "Вставить из таблицы" for the selected club. */
  paste?: ReactNode;
  /** Each listed athlete's highest rank by id, when the team has rank lists. */
  ranks?: ReadonlyMap<string, string>;
  /** The ranks of the filter, highest first. */
  rankOptions?: readonly string[];
  rankFilter?: string;
  onRankFilter?: (label: string) => void;
  onClub: (clubId: string | null) => void;
  onSearch: (text: string) => void;
  onOpenClub: (clubId: string) => void;
  onNewClub: () => void;
  onEditClub: () => void;
  onRemoveClub: (club: Club) => void;
  /** The athlete form for a new athlete of the club. */
  onNewAthlete: (clubId: string) => void;
  onAthlete: (athleteId: string) => void;
  onRemoveAthlete: (athlete: Athlete) => void;
}

export function TeamPage(props: TeamPageProps) {
  const { database, clubId, search } = props;
  if (database.clubs.length === 0) {
    return (
      <div className="tm-page" data-page="team">
        <PageHead heading="Команда" />
        <div className="tm-empty">
          <h2 className="tm-empty-title">Добавьте спортсменов</h2>
          <p>Перетащите сюда заявку или протокол LENEX. Вы сможете выбрать клубы и спортсменов.</p>
          <div className="tm-row">
            {props.load}
            <button type="button" className="tm-button" onClick={props.onNewClub}>
              Создать клуб вручную
            </button>
          </div>
        </div>
        {props.season}
      </div>
    );
  }
  const selected = database.clubs.find((club) => club.id === clubId);
  const { ranks, rankOptions, rankFilter = "" } = props;
  return (
    <div className="tm-page" data-page="team">
      <PageHead heading="Команда">
        {props.load}
        <button type="button" className="tm-button" onClick={props.onNewClub}>
          Создать клуб
        </button>
      </PageHead>
      <div className="tm-tools">
        <ClubSelect database={database} value={clubId} first="Все клубы" onChange={props.onClub} />
        <SearchField value={search} onChange={props.onSearch} />
        {rankOptions && rankOptions.length > 0 && (
          <select
            className="tm-select"
            aria-label="Разряд"
            value={rankFilter}
            onChange={(event) => props.onRankFilter?.(event.target.value)}
          >
            <option value="">Все разряды</option>
            {rankOptions.map((label) => (
              <option key={label} value={label}>
                {label}
              </option>
            ))}
            <option value={noRank}>Без разряда</option>
          </select>
        )}
        {selected && (
          <>
            <button type="button" className="tm-button" onClick={() => props.onNewAthlete(selected.id)}>
              <Plus size={16} aria-hidden="true" />
              Добавить спортсмена
            </button>
            <button type="button" className="tm-button" onClick={props.onEditClub}>
              <Pencil size={16} aria-hidden="true" />
              Изменить клуб
            </button>
            {props.paste}
            <DeleteIcon name="Удалить клуб" onClick={() => props.onRemoveClub(selected)} />
          </>
        )}
      </div>
      {!selected && search === "" && rankFilter === "" ? (
        <ClubsTable clubs={database.clubs} onOpenClub={props.onOpenClub} onNewAthlete={props.onNewAthlete} />
      ) : props.athletes.length > 0 ? (
        <table className="tm-table">
          <TableHead
            columns={[
              "Спортсмен",
              "Дата рождения",
              !selected && "Клуб",
              "Разряд",
              ranks !== undefined && "Высший разряд",
              "Старты",
            ]}
          />
          <tbody>
            {props.athletes.map(({ athlete, club }) => (
              <tr key={athlete.id}>
                <td>
                  <AthleteLink athlete={athlete} onOpen={props.onAthlete} />
                </td>
                <td>{formatDate(athlete.birthDate)}</td>
                {!selected && <td>{club.name}</td>}
                <td>{rankOf(athlete) || "—"}</td>
                {ranks !== undefined && <td className="tm-rank">{ranks.get(athlete.id) || "—"}</td>}
                <td>{swimCount(athlete)}</td>
                <td className="tm-cell-action">
                  <DeleteIcon name={`Удалить ${fullName(athlete)}`} onClick={() => props.onRemoveAthlete(athlete)} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <p className="tm-empty-line">
          {search !== "" || rankFilter !== "" ? "По этому запросу никого нет." : "В клубе пока нет спортсменов."}
        </p>
      )}
      {props.season}
    </div>
  );
}

function ClubsTable({
  clubs,
  onOpenClub,
  onNewAthlete,
}: {
  clubs: Club[];
  onOpenClub: (clubId: string) => void;
  onNewAthlete: (clubId: string) => void;
}) {
  return (
    <table className="tm-table">
      <TableHead columns={["Клуб", "Город", "Спортсмены"]} />
      <tbody>
        {clubs.map((club) => (
          <tr key={club.id}>
            <td>
              <button type="button" className="tm-link tm-athlete-link" onClick={() => onOpenClub(club.id)}>
                {club.name}
              </button>
            </td>
            <td>{club.city || "—"}</td>
            <td>{club.athletes.length}</td>
            <td className="tm-cell-action">
              <button type="button" className="tm-link tm-inline" onClick={() => onNewAthlete(club.id)}>
                <Plus size={16} aria-hidden="true" />
                Добавить спортсмена
              </button>
            </td>
          </tr>
        ))}
      </tbody>
    </table>
  );
}
