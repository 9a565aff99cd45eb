// The import dialog: the clubs of the file, then their athletes matched to the team's cards.
import { ChevronDown } from "lucide-react";
import { useMemo, useReducer } from "react";
import type { Athlete, Meet } from "../../core/index.ts";
import { formatDate, fullName } from "../../draft/names.ts";
import {
  fileClubsOf,
  importView,
  initialImport,
  reduceImport,
  resolutionOf,
  type ImportChoices,
  type ImportView,
} from "../importing.ts";
import { knownClub, normalizeName, suggestedClub, type ImportRow } from "../matching.ts";
import type { TeamDatabase } from "../store.ts";
import { BackLink, PageHead, SearchField, TableHead } from "./Controls.tsx";
import { MatchDialog } from "./MatchDialog.tsx";

export interface ImportDialogProps {
  meet: Meet;
  database: TeamDatabase;
  onCancel: () => void;
  /** The ticked rows, the manual choices and the rest of what was chosen, to merge and commit. */
  onSave: (rows: ImportRow[], manual: ReadonlyMap<string, string>, choices: ImportChoices) => void;
  /** The section scrolls to its top when the step changes. */
  onStep: () => void;
}

export function ImportDialog({ meet, database, onCancel, onSave, onStep }: ImportDialogProps) {
  const [state, dispatch] = useReducer(reduceImport, undefined, () => initialImport(meet, database));
  const fileClubs = useMemo(() => fileClubsOf(meet), [meet]);
  const view = useMemo(() => importView(meet, state, database), [meet, state, database]);
  const line = [meet.name, formatDate(meet.startDate), meet.city].filter(Boolean).join(" · ");
  const existing = (rows: ImportRow[]) =>
    rows.filter((row) => view.cards.has(resolutionOf(row, state.manual))).map((row) => row.person.id);
  const dialogRow = view.rows.find((row) => row.person.id === state.dialogId);

  if (state.step === "clubs") {
    const needle = normalizeName(state.search);
    const shown = fileClubs.filter((club) => normalizeName(`${club.name} ${club.city ?? ""}`).includes(needle));
    return (
      <div className="tm-page" data-page="import">
        <BackLink onClick={onCancel}>Отменить загрузку</BackLink>
        <PageHead heading="Выберите клубы" line={line} />
        <Allowances text={view.allowances} />
        <div className="tm-tools">
          <SearchField
            value={state.search}
            onChange={(text) => dispatch({ type: "search", text })}
            label="Поиск клуба"
            placeholder="Клуб или город"
          />
        </div>
        <ul className="tm-pick-list">
          {shown.map((club) => {
            const on = state.chosen.includes(club.id);
            const like = knownClub(club, database, meet.clubs) ? undefined : suggestedClub(club, database, meet.clubs);
            return (
              <li key={club.id} className={on ? "tm-pick-row tm-ticked" : "tm-pick-row"}>
                <label>
                  <input
                    type="checkbox"
                    checked={on}
                    onChange={() => dispatch({ type: "toggleClub", clubId: club.id })}
                  />
                  <span>
                    {club.name} {club.city && <small className="tm-small">{club.city}</small>}
                    {like && <small className="tm-small tm-block">{`Похоже на клуб «${like.name}» из команды`}</small>}
                  </span>
                </label>
                <span className="tm-small">{`Спортсменов ${club.athletes.length}`}</span>
              </li>
            );
          })}
        </ul>
        <footer className="tm-footer">
          <span>{`Выбрано клубов — ${state.chosen.length}`}</span>
          <span className="tm-spacer" />
          <button
            type="button"
            className="tm-button tm-button--primary"
            disabled={state.chosen.length === 0}
            onClick={() => {
              dispatch({ type: "toAthletes", existing: existing(view.rows) });
              onStep();
            }}
          >
            К спортсменам
          </button>
        </footer>
      </div>
    );
  }

  const noCards = view.cards.size === 0;
  return (
    <div className="tm-page" data-page="import">
      {fileClubs.length > 1 ? (
        <BackLink
          onClick={() => {
            dispatch({ type: "toClubs" });
            onStep();
          }}
        >
          К клубам
        </BackLink>
      ) : (
        <BackLink onClick={onCancel}>Отменить загрузку</BackLink>
      )}
      <PageHead heading="Выберите спортсменов" line={line} />
      <Allowances text={view.allowances} />
      <div className="tm-tools">
        <SearchField value={state.search} onChange={(text) => dispatch({ type: "search", text })} />
        <button
          type="button"
          className="tm-button"
          onClick={() => {
            const chosen = new Set(view.chosenRows);
            const ids = view.shownRows.filter((row) => chosen.has(row)).map((row) => row.person.id);
            dispatch({ type: "tick", ids, on: true });
          }}
        >
          {state.search !== "" ? "Выбрать найденных" : "Выбрать всех"}
        </button>
        {existing(view.rows).length > 0 && (
          <button
            type="button"
            className="tm-button"
            onClick={() => dispatch({ type: "setTicked", ids: existing(view.rows) })}
          >
            Только из команды
          </button>
        )}
        <button type="button" className="tm-link" onClick={() => dispatch({ type: "setTicked", ids: [] })}>
          Снять выбор
        </button>
      </div>
      {view.shownRows.length > 0 ? (
        <AthleteRows
          view={view}
          ticked={state.ticked}
          manual={state.manual}
          moves={state.moves}
          noCards={noCards}
          dispatch={dispatch}
        />
      ) : (
        <p className="tm-empty-line">По этому запросу никого нет.</p>
      )}
      <footer className="tm-footer">
        <span>{`Выбрано ${view.tickedRows.length} из ${view.rows.length}`}</span>
        {view.blocked !== "" && (
          <span id="tm-save-blocked" className="tm-small">
            {view.blocked}
          </span>
        )}
        {view.unresolved.length > 0 && (
          <button
            type="button"
            className="tm-link tm-accent"
            onClick={() => dispatch({ type: "dialog", id: view.unresolved[0].person.id })}
          >
            {`Сверить данные (${view.unresolved.length})`}
          </button>
        )}
        <span className="tm-spacer" />
        <button
          type="button"
          className="tm-button tm-button--primary"
          disabled={!view.ready}
          aria-describedby={view.blocked !== "" ? "tm-save-blocked" : undefined}
          onClick={() => onSave(view.tickedRows, state.manual, { moves: state.moves, fileClubs: meet.clubs })}
        >
          {view.swimCount > 0 ? "Сохранить результаты" : "Сохранить состав"}
        </button>
      </footer>
      {dialogRow && (
        <MatchDialog
          row={dialogRow}
          database={database}
          resolution={resolutionOf(dialogRow, state.manual)}
          onChoose={(choice) => dispatch({ type: "choose", id: dialogRow.person.id, choice })}
          onClose={() => dispatch({ type: "dialog", id: null })}
        />
      )}
    </div>
  );
}

interface AthleteRowsProps {
  view: ImportView;
  ticked: string[];
  manual: ReadonlyMap<string, string>;
  moves: string[];
  noCards: boolean;
  dispatch: (action: Parameters<typeof reduceImport>[1]) => void;
}

/** What the read allowed in a file that strays from LENEX. */
function Allowances({ text }: { text: string }) {
  return text === "" ? null : <p className="tm-allowances">{text}</p>;
}

function AthleteRows({ view, ticked, manual, moves, noCards, dispatch }: AthleteRowsProps) {
  const on = new Set(ticked);
  const moving = new Set(moves);
  return (
    <table className="tm-table">
      <TableHead columns={["В файле", "Дата рождения", "Старты", "Карточка в команде"]} actions={false} />
      <tbody>
        {view.shownRows.map((row) => {
          const id = row.person.id;
          const resolution = resolutionOf(row, manual);
          const card = view.cards.get(resolution);
          const elsewhere = view.elsewhere.get(id);
          return (
            <tr key={id} className={on.has(id) ? "tm-ticked" : undefined}>
              <td>
                <label className="tm-check">
                  <input
                    type="checkbox"
                    checked={on.has(id)}
                    onChange={(event) => dispatch({ type: "tick", ids: [id], on: event.target.checked })}
                  />
                  <span>
                    {fullName(row.person)}
                    <small className="tm-small tm-block">{row.club.name}</small>
                  </span>
                </label>
              </td>
              <td>{formatDate(row.person.birthDate)}</td>
              <td>{row.person.swims?.length ?? 0}</td>
              <td>
                {noCards ? (
                  "Новый спортсмен"
                ) : (
                  <button
                    type="button"
                    className="tm-link tm-card-choice"
                    aria-label={`${cardChoiceText(card, resolution, row.person)}: сопоставить ${fullName(row.person)}`}
                    onClick={() => dispatch({ type: "dialog", id })}
                  >
                    {card ? (
                      fullName(card)
                    ) : resolution !== "" ? (
                      "Новый спортсмен"
                    ) : (
                      <strong className="tm-accent">Сверить данные</strong>
                    )}
                    {card && card.birthDate !== row.person.birthDate && (
                      <small className="tm-small">{formatDate(card.birthDate)}</small>
                    )}
                    <ChevronDown size={16} aria-hidden="true" />
                  </button>
                )}
                {elsewhere && (
                  <span className="tm-elsewhere">
                    <small className="tm-small tm-block">{`Сейчас в клубе «${elsewhere.from}»`}</small>
                    <label className="tm-check tm-small">
                      <input
                        type="checkbox"
                        checked={moving.has(id)}
                        onChange={(event) => dispatch({ type: "move", id, on: event.target.checked })}
                      />
                      {`Перенести в «${elsewhere.to}»`}
                    </label>
                  </span>
                )}
              </td>
            </tr>
          );
        })}
      </tbody>
    </table>
  );
}

/** What the card choice shows, as its name begins: the card (with its birth date when it differs), or the step due. */
function cardChoiceText(card: Athlete | undefined, resolution: string, person: Athlete): string {
  if (!card) return resolution !== "" ? "Новый спортсмен" : "Сверить данные";
  return card.birthDate !== person.birthDate ? `${fullName(card)} ${formatDate(card.birthDate)}` : fullName(card);
}
