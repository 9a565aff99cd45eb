import { fullName, formatDate } from "../../draft/names.ts";
import type { TimeNote } from "../../draft/standards.ts";
import { StandardMark } from "../../ui/StandardMark.tsx";
import { courseLabel, type SwimPair } from "../history.ts";
import { AthleteLink, DeleteIcon, TableHead } from "./Controls.tsx";

export interface TimesTableProps {
  pairs: readonly SwimPair[];
  /** The standard mark of each row's time. */
  notes?: readonly (TimeNote | null)[];
  /** The team's rank of each row's time ("II · до I −1.20"): a column of its own when given. */
  ranks?: readonly string[];
  mode: "normal" | "best";
  /** An athlete card is open: no athlete column, a meet column instead. */
  card: boolean;
  onAthlete: (athleteId: string) => void;
  onRemove: (pair: SwimPair) => void;
}

const countsInBest = (status: string) => status === "" || status === "OFFICIAL" || status === "EXH";

export function TimesTable({ pairs, notes, ranks, mode, card, onAthlete, onRemove }: TimesTableProps) {
  if (pairs.length === 0) return <p className="tm-empty-line">Нет результатов.</p>;
  return (
    <table className="tm-table">
      <TableHead
        columns={[
          !card && "Спортсмен",
          "Дистанция",
          "Бассейн",
          "Время",
          ranks !== undefined && "Разряд",
          "Дата",
          card && "Соревнование",
        ]}
      />
      <tbody>
        {pairs.map((pair, index) => {
          const { athlete, swim } = pair;
          const timeless = swim.time === "NT" || (mode === "best" && !countsInBest(swim.status));
          return (
            <tr key={index}>
              {!card && (
                <td>
                  <AthleteLink athlete={athlete} onOpen={onAthlete} />
                </td>
              )}
              <td>{swim.label}</td>
              <td>{courseLabel(swim.course)}</td>
              <td>
                {timeless ? (
                  <small className="tm-small">Без времени</small>
                ) : (
                  <span className="tm-time">{swim.time}</span>
                )}
                {swim.status && <small className="tm-small tm-status">{swim.status}</small>}
                {!timeless && notes?.[index] && (
                  <>
                    {" "}
                    <StandardMark note={notes[index]} />
                  </>
                )}
              </td>
              {ranks !== undefined && <td className="tm-rank">{ranks[index] || "—"}</td>}
              <td>{formatDate(swim.date)}</td>
              {card && <td>{swim.meet}</td>}
              <td className="tm-cell-action">
                <DeleteIcon
                  name={`Удалить результат ${fullName(athlete)} ${swim.label}`}
                  onClick={() => onRemove(pair)}
                />
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}
