import { useEffect, useMemo, useReducer, useRef, useState } from "react";
import { checkDate, decodeTableBytes, LenexError, openLenexFile } from "../core/index.ts";
import { demoMeet } from "../draft/demo.ts";
import { nothingPrepared, prepareDraft, type PreparedDraft } from "../draft/store.ts";
import { storeRefusedText } from "../draft/sync.ts";
import { useDraftSync } from "../draft/useDraftSync.ts";
import { useUndoKeys } from "../draft/useUndoKeys.ts";
import { onLaunchFile, requestLaunchFile, type LaunchFile } from "../host/launchFile.ts";
import { HostBridge } from "../host/HostBridge.ts";
import type { TeamLoader } from "../TeamManager/hosting.ts";
import { SheetHosting } from "../TeamManager/SheetHosting.tsx";
import type { TeamLesson } from "../TeamManager/state.ts";
import { AthleteForm } from "../ui/AthleteForm.tsx";
import { ClubForm } from "../ui/ClubForm.tsx";
import { ConfirmDialog } from "../ui/ConfirmDialog.tsx";
import { Notice } from "../ui/Notice.tsx";
import { AthleteList } from "./components/AthleteList.tsx";
import { ClubList } from "./components/ClubList.tsx";
import { ContextBar } from "./components/ContextBar.tsx";
import { Footer } from "./components/Footer.tsx";
import { Header } from "./components/Header.tsx";
import { SidePanel } from "./components/SidePanel.tsx";
import { StartPage } from "./components/StartPage.tsx";
import { WorkArea } from "./components/WorkArea.tsx";
import {
  clubButtonLabel,
  currentAthlete,
  currentClub,
  entrySheet,
  entrySheetFields,
  hasMeet,
  meetFacts,
  roster,
  rosterLabel,
} from "./derive.ts";
import { exportEntries } from "./export.ts";
import { teamStandardLists } from "../draft/standards.ts";
import { askPastLimits } from "./notes.ts";
import { namedEntry, printSheet, type PrintKind } from "./print.ts";
import { PrintList, PrintNamed } from "./components/PrintList.tsx";
import { openFile } from "./openFile.ts";
import { askDeleteAthlete, askRemoveClub } from "./questions.ts";
import {
  lessonOutline,
  reduce,
  sheetCallbacks,
  startConditions,
  startState,
  type Action,
  type SheetState,
  type StartConditions,
} from "./state.ts";
import "./sheet.css";

const noticeLifetimeMs = 4200;
const unreadable = "Не удалось прочитать файл. Откройте его вручную в редакторе.";
const chooserTypes = ".lef,.lxf,.xml,application/xml,application/zip";

// The browser's hand-over of files the installed web edition was launched with.
interface LaunchParams {
  files: readonly { getFile(): Promise<File> }[];
}
declare global {
  interface Window {
    launchQueue?: { setConsumer(consumer: (params: LaunchParams) => void): void };
  }
}

const pageStart = () => startConditions(HostBridge.isPresent(), location.search);

/** The stored draft, read before the screen is drawn; a lesson reads nothing. */
export function prepare(): Promise<PreparedDraft> {
  return pageStart().lesson !== null ? Promise.resolve(nothingPrepared) : prepareDraft();
}

/** `loadTeam`: the team section's module, loaded on first need. */
export function RootView({ prepared, loadTeam }: { prepared: PreparedDraft; loadTeam: TeamLoader }) {
  const [start] = useState(pageStart);
  const [state, dispatch] = useReducer(reduce, start, (conditions: StartConditions) =>
    startState(conditions, prepared.record),
  );
  const latest = useRef(state);
  latest.current = state;
  const chooser = useRef<HTMLInputElement>(null);
  const practice = start.lesson !== null;
  const teamLesson = start.railShown && start.lesson !== null ? (start.lesson as TeamLesson) : null;
  const [lessonDemo] = useState(() => (teamLesson ? demoMeet() : null));

  const open = (file: File | null | undefined) =>
    openFile(file, { start, getState: () => latest.current, dispatch, open: openLenexFile }).finally(() => {
      if (chooser.current) chooser.current.value = "";
    });
  const opener = useRef(open);
  opener.current = open;

  // Stable, so rows and cards that did not change are not drawn again.
  const callbacks = useMemo(() => sheetCallbacks(dispatch), []);

  // Computed once per change of the draft, the selections or the filters; a notice or a panel
  // opening reuses it, and eligibility answers are kept by the programme memo between changes.
  const sheet = useMemo(
    () => entrySheet(state),
    entrySheetFields.map((field) => state[field]),
  );

  // The printed list exists only while the browser prints it.
  const [printing, setPrinting] = useState<PrintKind | null>(null);
  useEffect(() => {
    if (!printing) return;
    const done = () => setPrinting(null);
    window.addEventListener("afterprint", done);
    window.print();
    return () => window.removeEventListener("afterprint", done);
  }, [printing]);

  // The header's and the context bar's handlers read the latest state: made once, so a draft
  // change (a keystroke in a time) does not draw them again.
  const [bars] = useState(() => ({
    print: (kind: PrintKind) => setPrinting(kind),
    reset: () => location.reload(),
    clubs: () => dispatch({ type: "openPanel", panel: "clubs" }),
    roster: () =>
      dispatch(
        currentClub(latest.current)
          ? { type: "openPanel", panel: "athletes" }
          : { type: "openPanel", panel: "clubs", clubForm: "new" },
      ),
    pick: () => dispatch({ type: "setSection", section: "pick" }),
    download: () => {
      const now = latest.current;
      const run = () =>
        void exportEntries({
          draft: now.draft,
          currentClub: currentClub(now),
          lesson: start.lesson ?? undefined,
          showNotice: (message, error, target) => dispatch({ type: "showNotice", message, error, target }),
        });
      const question = askPastLimits(now.draft, currentClub(now), run);
      if (question) dispatch(question);
      else run();
    },
    chooseFile: () => chooser.current?.click(),
  }));
  // The same element every time: React leaves the input as it is.
  const [chooserInput] = useState(() => (
    <input
      ref={chooser}
      type="file"
      hidden
      accept={chooserTypes}
      aria-label="Файл LENEX"
      onChange={(event) => opener.current(event.currentTarget.files?.[0])}
    />
  ));

  // Stored at the start and in the commit of every change; newer drafts of other pages taken.
  useDraftSync(
    practice ? null : prepared,
    {
      draft: state.draft,
      isDemo: state.isDemo,
      currentClubId: state.currentClubId,
      currentAthleteId: state.currentAthleteId,
    },
    {
      adopt: (draft, isDemo, notice) => dispatch({ type: "storedDraft", draft, isDemo, notice }),
      refused: () => dispatch({ type: "showNotice", message: storeRefusedText, error: true }),
    },
  );
  useUndoKeys(dispatch, state.prompt !== null);

  // A notice that can take its change back stays until it is closed or replaced.
  useEffect(() => {
    if (!state.notice || state.notice.revert || (state.notice.error && state.notice.target)) return;
    const timer = setTimeout(() => dispatch({ type: "clearNotice" }), noticeLifetimeMs);
    return () => clearTimeout(timer);
  }, [state.notice]);

  // Files from outside: the desktop's launch file, the browser's hand-over. Ignored once the screen has gone.
  useEffect(() => {
    if (practice) return;
    let alive = true;
    const failed = () => {
      if (alive) dispatch({ type: "showNotice", message: unreadable, error: true });
    };
    let stopLaunches = () => {};
    if (start.desktop) {
      // At start, and again whenever a later start hands its file to this window.
      const launched = (request: Promise<LaunchFile | null>) =>
        request.then((file) => {
          if (alive && file) opener.current(new File([file.bytes as Uint8Array<ArrayBuffer>], file.name));
        }, failed);
      launched(requestLaunchFile());
      stopLaunches = onLaunchFile(launched);
    } else {
      window.launchQueue?.setConsumer(({ files }) => {
        if (!alive || files.length === 0) return;
        if (files.length > 1) {
          dispatch({ type: "showNotice", message: "Откройте по одному файлу за раз.", error: true });
          return;
        }
        files[0].getFile().then((file) => {
          if (alive) opener.current(file);
        }, failed);
      });
    }
    return () => {
      alive = false;
      stopLaunches();
    };
  }, [practice, start.desktop]);

  const meet = hasMeet(state.draft);
  const club = currentClub(state);
  const athletes = roster(state);
  const outline = lessonOutline(start.lesson);
  const classes = [
    "sg-screen",
    practice && "sg-practice",
    outline && `sg-outline-${outline}`,
    (start.desktop || teamLesson !== null) && "sg-desktop-look",
    !meet && "sg-start-look",
  ];

  const screen = (
    <div className={classes.filter(Boolean).join(" ")}>
      {state.prompt && <ConfirmDialog prompt={state.prompt} close={() => dispatch({ type: "closePrompt" })} />}
      {chooserInput}
      <Header
        showMark={!start.railShown}
        showInstaller={!start.desktop && !practice && !meet}
        meetName={meet ? state.draft.name : null}
        practiceKind={practice ? (start.lesson === "lef" ? "lef" : "lxf") : null}
        busy={state.busy}
        onOpen={bars.chooseFile}
        onReset={bars.reset}
        onExport={bars.download}
        onPrint={practice ? undefined : bars.print}
      />
      {printing === "list" && <PrintList sheet={printSheet(state.draft, club, teamStandardLists(state.teamDb))} />}
      {printing === "named" && <PrintNamed entry={namedEntry(state.draft, club)} />}
      <main className="sg-main">
        {meet ? (
          <>
            <ContextBar
              clubLabel={clubButtonLabel(state.draft, club)}
              rosterLabel={rosterLabel(athletes)}
              facts={start.desktop || teamLesson !== null ? null : meetFacts(state.draft)}
              onClubs={bars.clubs}
              onRoster={bars.roster}
              onPick={start.railShown ? bars.pick : null}
            />
            <WorkArea sheet={sheet} view={state} showToolbar={!practice} {...callbacks} />
          </>
        ) : (
          <StartPage
            desktop={start.desktop}
            busy={state.busy}
            dragOver={state.dragOver}
            onChoose={bars.chooseFile}
            onDragOver={(over) => dispatch({ type: "setDragOver", dragOver: over })}
            onDropFile={open}
          />
        )}
      </main>
      {!practice && <Footer showLinks={!start.desktop && meet} />}
      {state.panel && (
        <SidePanel
          label={state.panel === "clubs" ? "Управление командами" : "Управление спортсменами"}
          suspended={state.prompt !== null}
          onClose={() => dispatch({ type: "closePanel" })}
        >
          <PanelContent state={state} desktop={start.desktop} dispatch={dispatch} />
        </SidePanel>
      )}
      {state.notice && (
        <Notice
          notice={state.notice}
          onClose={() => dispatch({ type: "clearNotice" })}
          action={noticeAction(state.notice, dispatch)}
        />
      )}
    </div>
  );
  if (!start.railShown) return screen;
  return (
    <SheetHosting
      loadTeam={loadTeam}
      section={state.section}
      busy={state.busy}
      teamScreens={state.teamScreens}
      teamDb={state.teamDb}
      teamLoadFailed={state.teamLoadFailed}
      teamReload={state.teamReload}
      protocol={state.protocol}
      draft={state.draft}
      lesson={teamLesson}
      lessonDemo={lessonDemo}
      onLoaded={(screens, db) => dispatch({ type: "teamLoaded", screens, db })}
      onLoadFailed={() => dispatch({ type: "teamLoadFailed" })}
      onRetry={() => dispatch({ type: "retryTeam" })}
      setTeamDb={(db) => dispatch({ type: "setTeamDb", db })}
      setBusy={(busy) => dispatch({ type: "setBusy", busy })}
      setSection={(section) => dispatch({ type: "setSection", section })}
      openSection={(section) => dispatch({ type: "openSection", section })}
      closeTeamSection={() => dispatch({ type: "closeTeamSection" })}
      addToDraft={(change) => dispatch({ type: "addFromRoster", ...change })}
    >
      {screen}
    </SheetHosting>
  );
}

/**
 * A refusal that names an athlete opens that athlete (at the entry it names) in one click; a
 * deletion is taken back with "Вернуть".
 */
function noticeAction(notice: NonNullable<SheetState["notice"]>, dispatch: (action: Action) => void) {
  const { target, revert } = notice;
  if (target)
    return {
      label: target.eventId ? "Открыть заявку" : "Открыть спортсмена",
      run: () => dispatch({ type: "openTarget", target }),
    };
  return revert && revert !== "pending"
    ? { label: "Вернуть", run: () => dispatch({ type: "revert", step: revert }) }
    : undefined;
}

const birthDateCheck = (date: string) => {
  try {
    checkDate(date, "рождения");
    return null;
  } catch (error) {
    return error instanceof LenexError ? error.message : "Проверьте дату рождения.";
  }
};

interface PanelContentProps {
  state: SheetState;
  desktop: boolean;
  dispatch: (action: Action) => void;
}

/** The club list or club form, the athlete list or athlete form. */
function PanelContent({ state, desktop, dispatch }: PanelContentProps) {
  const club = currentClub(state);
  if (state.panel === "clubs") {
    const edited = state.draft.clubs.find((c) => c.id === state.clubForm);
    if (state.clubForm === "new" || edited) {
      return (
        <ClubForm
          key={state.clubForm}
          club={edited}
          onSave={(saved) => dispatch({ type: "saveClub", club: saved })}
          onCancel={() => dispatch({ type: "setClubForm", form: null })}
        />
      );
    }
    return (
      <ClubList
        clubs={state.draft.clubs}
        currentId={club?.id}
        onChoose={(clubId) => dispatch({ type: "chooseClub", clubId, closePanel: true })}
        onEdit={(clubId) => dispatch({ type: "setClubForm", form: clubId })}
        onRemove={(removed) => dispatch(askRemoveClub(removed, desktop, dispatch))}
        onCreate={() => dispatch({ type: "setClubForm", form: "new" })}
      />
    );
  }
  const athletes = roster(state);
  const askDelete = (athleteId: string) => {
    const question = askDeleteAthlete(state, athleteId, dispatch);
    if (question) dispatch(question);
  };
  const edited = athletes.find((a) => a.id === state.athleteForm);
  if (state.athleteForm === "new" || edited) {
    return (
      <AthleteForm
        key={state.athleteForm}
        athlete={edited}
        checkBirthDate={birthDateCheck}
        onSave={(saved) => dispatch({ type: "saveAthlete", athlete: saved })}
        onCancel={() => dispatch({ type: "setAthleteForm", form: null })}
        onDelete={edited ? () => askDelete(edited.id) : undefined}
      />
    );
  }
  return (
    <AthleteList
      clubName={club ? club.name : null}
      athletes={athletes}
      currentId={currentAthlete(state)?.id}
      onChoose={(athleteId) => dispatch({ type: "chooseAthlete", athleteId, closePanel: true })}
      onEdit={(athleteId) => dispatch({ type: "setAthleteForm", form: athleteId })}
      onRemove={askDelete}
      onAdd={() => dispatch({ type: "setAthleteForm", form: "new" })}
      onPasteRows={(added) =>
        club && dispatch({ type: "saveClub", club: { ...club, athletes: [...club.athletes, ...added] } })
      }
      readTableFile={async (file) => decodeTableBytes(new Uint8Array(await file.arrayBuffer()))}
    />
  );
}
