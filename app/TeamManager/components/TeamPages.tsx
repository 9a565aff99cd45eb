// The view the section shows, wired to the section's state, its commits and its navigation.
import { ClipboardPaste } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import { checkDate, LenexError, type Athlete, type Club } from "../../core/index.ts";
import { countLabel } from "../../draft/names.ts";
import { bestSwims, bestTimesTable } from "../../draft/bestTimes.ts";
import { swimNote } from "../../draft/standards.ts";
import { AthleteForm } from "../../ui/AthleteForm.tsx";
import { ClubForm } from "../../ui/ClubForm.tsx";
import type { TeamChange } from "../commit.ts";
import { backupReminder, restoredDatabase, restorePrompt } from "../backup.ts";
import { chartData, chartRaces } from "../chart.ts";
import { cardRanks, highestRankLine, rankFiltered, type TeamView } from "../derive.ts";
import {
  allSwims,
  filteredAthletes,
  meetsList,
  removeAthletePrompt,
  removeClubPrompt,
  removeMeetPrompt,
  removeSwimPrompt,
  type SwimPair,
} from "../history.ts";
import { mergeImportIntoTeam } from "../importing.ts";
import type { TeamSectionProps } from "../props.ts";
import { clubKey, isSamePerson, meetKey } from "../matching.ts";
import { alreadyInEntry, athletesToAdd, draftCounterpart } from "../pick.ts";
import { highestRankLabel, rankLabels, teamStandardLists } from "../ranks.ts";
import { openCopy, readFailureText, readStandardsFile, readTableFile, saveCopy } from "../season.ts";
import { removeStandardSetPrompt, standardsChange } from "../standardSets.ts";
import type { Action, ConfirmPrompt, TeamPage, TeamState } from "../state.ts";
import type { TeamDatabase } from "../store.ts";
import { ConfirmDialog } from "../../ui/ConfirmDialog.tsx";
import { AthleteCard } from "./AthleteCard.tsx";
import { LoadButton } from "./Controls.tsx";
import { ImportDialog } from "./ImportDialog.tsx";
import { PasteDialog } from "./PasteDialog.tsx";
import { PickPage } from "./PickPage.tsx";
import { ProgressChart } from "./ProgressChart.tsx";
import { MeetView, ResultsPage } from "./ResultsPages.tsx";
import { SeasonPanel } from "./SeasonPanel.tsx";
import { TeamPage as TeamRoster } from "./TeamPage.tsx";

export interface TeamPagesProps {
  view: TeamView;
  state: TeamState;
  props: TeamSectionProps;
  dispatch: (action: Action) => void;
  openTeamPage: (page: TeamPage, clubId?: string | null) => void;
  commit: (change: TeamChange) => Promise<void>;
  /** Reads a file for import; none in a team lesson. */
  loadFile: ((file: File) => void) | null;
  toTop: () => void;
}

function birthDateCheck(date: string): string | null {
  try {
    checkDate(date, "рождения");
    return null;
  } catch (error) {
    return error instanceof LenexError ? error.message : "Проверьте дату рождения.";
  }
}

const replaced = <T extends { id: string }>(list: T[], item: T) =>
  list.some((each) => each.id === item.id) ? list.map((each) => (each.id === item.id ? item : each)) : [...list, item];

/** The athlete's swims newest first, equal dates in card order, each with the athlete. */
function startsOf(athlete: Athlete): SwimPair[] {
  const pairs = (athlete.swims ?? []).map((swim) => ({ athlete, swim }));
  return pairs.sort((a, b) => (a.swim.date < b.swim.date ? 1 : a.swim.date > b.swim.date ? -1 : 0));
}

export function TeamPages({ view, state, props, dispatch, openTeamPage, commit, loadFile, toTop }: TeamPagesProps) {
  const { db } = props;
  const page = props.initial;
  const history = view.kind === "results" || view.kind === "meet";
  const pairs = useMemo(() => (history ? allSwims(db) : []), [history, db]);
  const meets = useMemo(() => meetsList(pairs), [pairs]);
  const ask = (prompt: ConfirmPrompt) => dispatch({ type: "confirm", prompt });
  const openAthlete = (athleteId: string) => {
    dispatch({ type: "openAthlete", athleteId });
    toTop();
  };
  const removeSwim = (pair: SwimPair) => ask(removeSwimPrompt(db, pair.swim));
  const load = (label: "Загрузить состав" | "Загрузить результаты") =>
    loadFile && <LoadButton busy={props.busy} label={label} onFile={loadFile} />;
  const selected = db.clubs.find((club) => club.id === state.selectedClubId);
  const write = (database: TeamDatabase, notice: string, clubId: string) =>
    void commit({ database, notice, kind: "write", clubId });
  const error = (text: string) => dispatch({ type: "error", text });
  const lists = teamStandardLists(db);
  // Reads a file while the section is busy; a failure's sentence goes to the error line.
  const whileBusy = async (work: () => Promise<void>) => {
    props.setBusy(true);
    error("");
    try {
      await work();
    } catch (failure) {
      error(readFailureText(failure));
    } finally {
      props.setBusy(false);
    }
  };
  const season = loadFile && (
    <SeasonPanel
      sets={db.standards ?? []}
      reminder={backupReminder(db)}
      lastCopy={db.backupAt}
      canSave={db.clubs.length > 0}
      onStandardsFile={(file) =>
        void whileBusy(async () => {
          const read = await readStandardsFile(file);
          await commit(standardsChange(db, file.name, read, state.selectedClubId));
        })
      }
      onRemoveSet={(set) => ask(removeStandardSetPrompt(db, set))}
      onSaveCopy={() =>
        void whileBusy(async () => {
          const savedAt = await saveCopy(db);
          if (savedAt) {
            const database = { ...db, backupAt: savedAt };
            await commit({ database, notice: "Копия базы сохранена", kind: "write", clubId: state.selectedClubId });
          }
        })
      }
      onCopyFile={(file) => void whileBusy(async () => dispatch({ type: "restoreCopy", copy: await openCopy(file) }))}
    />
  );
  const restoring = state.restoreCopy && (
    <ConfirmDialog
      prompt={{
        ...restorePrompt(state.restoreCopy),
        action: "Восстановить",
        accept: () =>
          void commit({
            database: restoredDatabase(state.restoreCopy!, db),
            notice: "База восстановлена из копии",
            kind: "write",
          }),
      }}
      close={() => dispatch({ type: "restoreCopy", copy: null })}
    />
  );

  switch (view.kind) {
    case "import":
      return (
        <ImportDialog
          key={state.importData!.name}
          meet={state.importData!}
          database={db}
          onStep={toTop}
          onCancel={() =>
            state.importData === props.protocol ? props.close() : openTeamPage(page, state.selectedClubId)
          }
          onSave={(rows, manual, choices) =>
            void commit({ database: mergeImportIntoTeam(db, rows, manual, choices), notice: "", kind: "write" })
          }
        />
      );
    case "clubForm": {
      const edited = state.openForm === "editClub" ? selected : undefined;
      return (
        <div className="tm-page tm-form-page" data-page="clubForm">
          <h1 className="tm-hidden">Команда</h1>
          <ClubForm
            club={edited}
            onCancel={() => dispatch({ type: "openForm", form: null })}
            onSave={(club: Club) => {
              const key = clubKey(club);
              if (db.clubs.some((each) => each.id !== club.id && clubKey(each) === key)) error("Такой клуб уже есть.");
              else write({ ...db, clubs: replaced(db.clubs, club) }, "Клуб сохранён", club.id);
            }}
          />
        </div>
      );
    }
    case "athleteForm":
      return (
        <div className="tm-page tm-form-page" data-page="athleteForm">
          <h1 className="tm-hidden">Команда</h1>
          <AthleteForm
            athlete={view.athlete ?? undefined}
            checkBirthDate={birthDateCheck}
            onCancel={() => dispatch({ type: "openForm", form: null })}
            onSave={(athlete: Athlete) => {
              const others = db.clubs.flatMap((club) => club.athletes).filter((each) => each.id !== athlete.id);
              if (others.some((each) => isSamePerson(each, athlete))) {
                error("Спортсмен с такими данными уже есть в команде.");
                return;
              }
              const club = { ...view.club, athletes: replaced(view.club.athletes, athlete) };
              write({ ...db, clubs: replaced(db.clubs, club) }, "Спортсмен сохранён", club.id);
            }}
          />
        </div>
      );
    case "athleteCard": {
      const { athlete, club } = view;
      const rows =
        state.cardMode === "best"
          ? bestTimesTable(athlete.swims ?? []).map((swim) => ({ athlete, swim }))
          : startsOf(athlete);
      const chart = chartData(athlete, state.chartRace, lists);
      return (
        <AthleteCard
          athlete={athlete}
          club={club}
          mode={state.cardMode}
          pairs={rows}
          ranks={cardRanks(
            athlete,
            rows.map((pair) => pair.swim),
            lists,
          )}
          rankLine={highestRankLine(athlete, lists)}
          chart={
            chart && (
              <ProgressChart
                data={chart}
                races={chartRaces(athlete)}
                onRace={(race) => dispatch({ type: "chartRace", race })}
              />
            )
          }
          notes={rows.map((pair) => swimNote(props.sheet, pair.athlete, pair.swim, lists))}
          onMode={(mode) => dispatch({ type: "cardMode", mode })}
          onBack={() => dispatch({ type: "closeAthlete" })}
          onEdit={() => dispatch({ type: "openForm", form: "athlete" })}
          onRemove={() => ask(removeAthletePrompt(db, athlete, true))}
          onRemoveSwim={removeSwim}
        />
      );
    }
    case "pick":
      return <Pick {...{ props, state, dispatch, selected, load: load("Загрузить результаты") }} />;
    case "paste": {
      const club = view.into;
      return (
        <PasteDialog
          clubName={club.name}
          known={db.clubs.flatMap((each) => each.athletes)}
          readFile={readTableFile}
          onError={error}
          onCancel={() => dispatch({ type: "pasting", open: false })}
          onAdd={(athletes) =>
            write(
              { ...db, clubs: replaced(db.clubs, { ...club, athletes: [...club.athletes, ...athletes] }) },
              `Добавлено из таблицы · ${countLabel(athletes.length, ["спортсмен", "спортсмена", "спортсменов"])}`,
              club.id,
            )
          }
        />
      );
    }
    case "team": {
      // A filter by rank stands only while the team has rank lists.
      const rankFilter = lists.length > 0 ? state.rankFilter : "";
      const listsShown = state.selectedClubId !== null || state.search !== "" || rankFilter !== "";
      const athletes = rankFiltered(filteredAthletes(db, state.selectedClubId, state.search), rankFilter, lists);
      const ranks =
        lists.length > 0 && listsShown
          ? new Map(athletes.map(({ athlete }) => [athlete.id, highestRankLabel(athlete, lists) ?? ""]))
          : undefined;
      return (
        <>
          <TeamRoster
            database={db}
            clubId={state.selectedClubId}
            search={state.search}
            athletes={athletes}
            ranks={ranks}
            rankOptions={lists.length > 0 ? rankLabels(lists) : undefined}
            rankFilter={rankFilter}
            onRankFilter={(label) => dispatch({ type: "rankFilter", label })}
            season={season}
            paste={
              <button type="button" className="tm-button" onClick={() => dispatch({ type: "pasting", open: true })}>
                <ClipboardPaste size={16} aria-hidden="true" />
                Вставить из таблицы
              </button>
            }
            load={load("Загрузить состав")}
            onClub={(clubId) => dispatch({ type: "selectClub", clubId })}
            onSearch={(text) => dispatch({ type: "search", text })}
            onOpenClub={(clubId) => openTeamPage("Команда", clubId)}
            onNewClub={() => dispatch({ type: "openForm", form: "newClub" })}
            onEditClub={() => dispatch({ type: "openForm", form: "editClub" })}
            onRemoveClub={(club) => ask(removeClubPrompt(db, club))}
            onNewAthlete={(clubId) => dispatch({ type: "openForm", form: "athlete", clubId })}
            onAthlete={openAthlete}
            onRemoveAthlete={(athlete) => ask(removeAthletePrompt(db, athlete, false))}
          />
          {restoring}
        </>
      );
    }
    case "meet": {
      const meet = meets.find((each) => each.key === view.meetKey)!;
      const shown = new Set(filteredAthletes(db, state.selectedClubId, state.search).map(({ athlete }) => athlete.id));
      return (
        <MeetView
          meet={meet}
          pairs={pairs.filter((pair) => shown.has(pair.athlete.id) && meetKeyOf(pair) === meet.key)}
          database={db}
          clubId={state.selectedClubId}
          search={state.search}
          onClub={(clubId) => dispatch({ type: "selectClub", clubId })}
          onSearch={(text) => dispatch({ type: "search", text })}
          onBack={() => openTeamPage("Результаты")}
          onRemoveMeet={(group) => ask(removeMeetPrompt(db, group))}
          onAthlete={openAthlete}
          onRemoveSwim={removeSwim}
        />
      );
    }
    case "results":
      return (
        <ResultsPage
          meets={meets}
          load={load("Загрузить результаты")}
          onOpenMeet={(key) => dispatch({ type: "openMeet", key })}
          onRemoveMeet={(group) => ask(removeMeetPrompt(db, group))}
        />
      );
  }
}

const meetKeyOf = (pair: SwimPair) => meetKey(pair.swim);

interface PickProps {
  props: TeamSectionProps;
  state: TeamState;
  dispatch: (action: Action) => void;
  selected: Club | undefined;
  load: ReactNode;
}

function Pick({ props, state, dispatch, selected, load }: PickProps) {
  const counterpart = draftCounterpart(props.sheet, selected);
  const ticked = new Set(state.pickSelection);
  const needle = state.search;
  const rows = selected
    ? filteredAthletes({ revision: 0, clubs: [selected] }, selected.id, needle).map(({ athlete }) => ({
        athlete,
        inEntry: alreadyInEntry(counterpart, athlete),
        ticked: ticked.has(athlete.id),
        marks: bestSwims(athlete.swims ?? []).flatMap((swim) => {
          const note = swimNote(props.sheet, athlete, swim, teamStandardLists(props.db));
          return note ? [{ swim, note }] : [];
        }),
      }))
    : [];
  const toAdd = selected ? athletesToAdd(selected, counterpart, state.pickSelection) : [];
  const hasAthletes = (selected?.athletes.length ?? 0) > 0;
  return (
    <PickPage
      database={props.db}
      meetName={props.sheet.name}
      club={selected}
      search={state.search}
      rows={rows}
      addCount={toAdd.length}
      addDisabled={toAdd.length === 0 && (counterpart !== undefined || hasAthletes)}
      load={load}
      onBack={props.close}
      onClub={(clubId) => dispatch({ type: "selectClub", clubId })}
      onSearch={(text) => dispatch({ type: "search", text })}
      onTick={(athleteId, on) =>
        dispatch({
          type: "pick",
          ids: on ? [...state.pickSelection, athleteId] : state.pickSelection.filter((id) => id !== athleteId),
        })
      }
      onAll={() => dispatch({ type: "pick", ids: rows.filter((row) => !row.inEntry).map((row) => row.athlete.id) })}
      onNone={() => dispatch({ type: "pick", ids: [] })}
      onAdd={() => selected && props.add({ ...selected, athletes: toAdd })}
    />
  );
}
