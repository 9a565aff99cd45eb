// The page "Результаты" meet by meet, and the view of one meet.
import { formatDate } from "../../draft/names.ts";
import type { MeetGroup, SwimPair } from "../history.ts";
import type { TeamDatabase } from "../store.ts";
import { BackLink, ClubSelect, DeleteIcon, PageHead, SearchField, TableHead } from "./Controls.tsx";
import { TimesTable } from "./TimesTable.tsx";
import type { ReactNode } from "react";

export interface ResultsPageProps {
  meets: readonly MeetGroup[];
  /** The load button; none in a team lesson. */
  load: ReactNode;
  onOpenMeet: (key: string) => void;
  onRemoveMeet: (meet: MeetGroup) => void;
}

export function ResultsPage({ meets, load, onOpenMeet, onRemoveMeet }: ResultsPageProps) {
  return (
    <div className="tm-page" data-page="results">
      <PageHead heading="Результаты">{meets.length > 0 && load}</PageHead>
      {meets.length > 0 ? (
        <table className="tm-table">
          <TableHead columns={["Соревнование", "Дата", "Город", "Спортсмены", "Старты"]} />
          <tbody>
            {meets.map((meet) => (
              <tr key={meet.key}>
                <td>
                  <button type="button" className="tm-link tm-athlete-link" onClick={() => onOpenMeet(meet.key)}>
                    {meet.first.meet}
                  </button>
                </td>
                <td>{formatDate(meet.first.start)}</td>
                <td>{meet.first.city || "—"}</td>
                <td>{meet.athleteCount}</td>
                <td>{meet.swimCount}</td>
                <td className="tm-cell-action">
                  <DeleteIcon name={`Удалить ${meet.first.meet}`} onClick={() => onRemoveMeet(meet)} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      ) : (
        <div className="tm-empty">
          <h2 className="tm-empty-title">Загрузите протокол соревнований</h2>
          <p>Перетащите сюда файл .lxf, .lef или .xml. Перед сохранением выберите, чьи результаты добавить.</p>
          {load}
        </div>
      )}
    </div>
  );
}

export interface MeetViewProps {
  meet: MeetGroup;
  pairs: readonly SwimPair[];
  database: TeamDatabase;
  clubId: string | null;
  search: string;
  onClub: (clubId: string | null) => void;
  onSearch: (text: string) => void;
  onBack: () => void;
  onRemoveMeet: (meet: MeetGroup) => void;
  onAthlete: (athleteId: string) => void;
  onRemoveSwim: (pair: SwimPair) => void;
}

export function MeetView(props: MeetViewProps) {
  const { meet } = props;
  return (
    <div className="tm-page" data-page="meet">
      <BackLink onClick={props.onBack}>Все соревнования</BackLink>
      <PageHead
        heading={meet.first.meet}
        line={[formatDate(meet.first.start), meet.first.city].filter(Boolean).join(" · ")}
      >
        <DeleteIcon name="Удалить соревнование" onClick={() => props.onRemoveMeet(meet)} />
      </PageHead>
      <div className="tm-tools">
        <ClubSelect database={props.database} value={props.clubId} first="Все клубы" onChange={props.onClub} />
        <SearchField value={props.search} onChange={props.onSearch} />
      </div>
      <TimesTable
        pairs={props.pairs}
        mode="normal"
        card={false}
        onAthlete={props.onAthlete}
        onRemove={props.onRemoveSwim}
      />
    </div>
  );
}
