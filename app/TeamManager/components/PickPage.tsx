// The page "pick": ticking roster athletes of one club to copy into the entry.
import type { ReactNode } from "react";
import type { Athlete, Club, SwimRecord } from "../../core/index.ts";
import { formatDate, fullName } from "../../draft/names.ts";
import type { TimeNote } from "../../draft/standards.ts";
import { StandardMark } from "../../ui/StandardMark.tsx";
import type { TeamDatabase } from "../store.ts";
import { BackLink, ClubSelect, PageHead, SearchField } from "./Controls.tsx";

export interface PickRow {
  athlete: Athlete;
  inEntry: boolean;
  ticked: boolean;
  /** Best times of races the meet holds standards for, each with its mark. */
  marks?: readonly { swim: SwimRecord; note: TimeNote }[];
}

export interface PickPageProps {
  database: TeamDatabase;
  meetName: string;
  club: Club | undefined;
  search: string;
  rows: readonly PickRow[];
  addCount: number;
  addDisabled: boolean;
  load: ReactNode;
  onBack: () => void;
  onClub: (clubId: string | null) => void;
  onSearch: (text: string) => void;
  onTick: (athleteId: string, on: boolean) => void;
  onAll: () => void;
  onNone: () => void;
  onAdd: () => void;
}

export function PickPage(props: PickPageProps) {
  const { club } = props;
  return (
    <div className="tm-page" data-page="pick">
      <BackLink onClick={props.onBack}>К заявке</BackLink>
      <PageHead heading="Кого добавить в заявку?" line={props.meetName} />
      {props.database.clubs.length === 0 ? (
        <div className="tm-empty">
          <p>Состава пока нет. Загрузите файл с участниками или результатами.</p>
          {props.load}
        </div>
      ) : (
        <>
          <div className="tm-tools">
            <ClubSelect
              database={props.database}
              value={club?.id ?? null}
              first="Выберите клуб"
              onChange={props.onClub}
            />
            {club && (
              <>
                <SearchField value={props.search} onChange={props.onSearch} />
                <button type="button" className="tm-button" onClick={props.onAll}>
                  {props.search !== "" ? "Выбрать найденных" : "Выбрать всех"}
                </button>
                <button type="button" className="tm-button" onClick={props.onNone}>
                  Снять выбор
                </button>
              </>
            )}
          </div>
          {club && (
            <ul className="tm-pick-list">
              {props.rows.map(({ athlete, inEntry, ticked, marks }) => (
                <li key={athlete.id} className={ticked && !inEntry ? "tm-pick-row tm-ticked" : "tm-pick-row"}>
                  <label>
                    <input
                      type="checkbox"
                      checked={inEntry || ticked}
                      disabled={inEntry}
                      onChange={(event) => props.onTick(athlete.id, event.target.checked)}
                    />
                    {`${fullName(athlete)} · ${formatDate(athlete.birthDate)}`}
                  </label>
                  {inEntry && <span className="tm-small">Уже в заявке</span>}
                  {marks && marks.length > 0 && (
                    <ul className="tm-pick-best" aria-label={`Лучшие времена ${fullName(athlete)}`}>
                      {marks.map(({ swim, note }) => (
                        <li key={swim.label + swim.course}>
                          <span className="tm-small">{swim.label}</span> <span className="tm-time">{swim.time}</span>{" "}
                          <StandardMark note={note} />
                        </li>
                      ))}
                    </ul>
                  )}
                </li>
              ))}
            </ul>
          )}
          {club && (
            <footer className="tm-footer">
              <span className="tm-spacer" />
              <button
                type="button"
                className="tm-button tm-button--primary"
                disabled={props.addDisabled}
                onClick={props.onAdd}
              >
                {club.athletes.length > 0 ? `Добавить в заявку · ${props.addCount}` : "Добавить клуб"}
              </button>
            </footer>
          )}
        </>
      )}
    </div>
  );
}
