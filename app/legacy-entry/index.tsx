import { useEffect, useMemo, useReducer, useRef, type ChangeEvent } from "react";
import { allowanceSentence, openLenexFile, readReport, writeLenex, type Meet } from "../core/index.ts";
import { saveLenexFile } from "../core/nativeSave.ts";
import { countLabel, eventNouns, sessionNouns } from "../draft/names.ts";
import { replacementPrompt } from "../draft/replacement.ts";
import { prepareDraft, type PreparedDraft } from "../draft/store.ts";
import { storeRefusedText } from "../draft/sync.ts";
import { useDraftSync } from "../draft/useDraftSync.ts";
import { useUndoKeys } from "../draft/useUndoKeys.ts";
import { ConfirmDialog } from "../ui/ConfirmDialog.tsx";
import { Notice } from "../ui/Notice.tsx";
import { AthleteDialog, AthletesSection } from "./components/Athletes.tsx";
import { ClubDialog, ClubsSection } from "./components/Clubs.tsx";
import { EntriesSection } from "./components/Entries.tsx";
import { EventPicker } from "./components/EventPicker.tsx";
import { ProgramSection } from "./components/Program.tsx";
import { ClubBar, DemoNotice, Nav, PageHead, TopBar } from "./components/Shell.tsx";
import {
  allAthletes,
  allEntries,
  courseText,
  currentAthlete,
  currentClub,
  entryCount,
  exportFileName,
  exportedMeet,
  meetDates,
  untouchedDemo,
} from "./derive.ts";
import { loadClassicDraft } from "./storage.ts";
import { deleteQuestion, initialState, reduce, type Action, type LegacyNotice } from "./state.ts";
import "./legacy.css";

const noticeLifetime = 4200;
const storeRefused: LegacyNotice = { message: storeRefusedText, tone: "error" };

const sentenceOf = (error: unknown) => (error instanceof Error && error.name === "LenexError" ? error.message : "");

/** "Lenex загружен: 33 дистанции", then what the read allowed, when it allowed anything. */
function loadedNotice(meet: Meet): string {
  const loaded = `Lenex загружен: ${countLabel(meet.events.length, eventNouns)}`;
  const allowed = allowanceSentence(readReport(meet));
  return allowed ? `${loaded}. ${allowed}` : loaded;
}

/** The stored draft, read before the editor is drawn. */
export const prepare = prepareDraft;

export function RootView({ prepared }: { prepared: PreparedDraft }) {
  const [state, dispatch] = useReducer(reduce, prepared, (first) => {
    const { data, isDemo, ...kept } = loadClassicDraft(first.record);
    return initialState(data, isDemo, kept);
  });
  const chooser = useRef<HTMLInputElement>(null);
  const latest = useRef(state);
  latest.current = state;
  const club = currentClub(state);
  const athlete = currentAthlete(state);

  // Stored right after start and in the commit of every change; newer drafts of other pages taken.
  useDraftSync(
    prepared,
    {
      draft: state.draft,
      isDemo: state.isDemo,
      currentClubId: state.currentClubId,
      currentAthleteId: state.currentAthleteId,
    },
    {
      adopt: (draft, isDemo, notice) => dispatch({ type: "storedDraft", draft, isDemo, notice }),
      refused: () => dispatch({ type: "notice", notice: storeRefused }),
    },
  );
  useUndoKeys(dispatch, state.prompt !== null || state.openDialog !== null);

  // A notice that can take its change back stays until it is closed or replaced.
  useEffect(() => {
    if (!state.notice || state.notice.revert) return;
    const timer = setTimeout(() => dispatch({ type: "notice", notice: null }), noticeLifetime);
    return () => clearTimeout(timer);
  }, [state.notice]);

  const openChooser = () => chooser.current?.click();

  const onFile = async (event: ChangeEvent<HTMLInputElement>) => {
    const input = event.target;
    const file = input.files?.[0];
    if (!file) return;
    dispatch({ type: "setBusy", busy: true });
    try {
      const meet = await openLenexFile(file, "entries");
      const replace = () =>
        dispatch({
          type: "replaceDraft",
          draft: meet,
          notice: loadedNotice(meet),
        });
      const { draft, isDemo } = latest.current;
      if (draft.clubs.length > 0 && !untouchedDemo(draft, isDemo)) {
        dispatch({ type: "ask", prompt: replacementPrompt(meet, draft, replace, "classic") });
      } else {
        replace();
      }
    } catch (error) {
      dispatch({
        type: "notice",
        notice: { message: sentenceOf(error) || "Не удалось прочитать файл Lenex", tone: "error" },
      });
    } finally {
      dispatch({ type: "setBusy", busy: false });
      input.value = "";
    }
  };

  const exportEntries = async () => {
    const fail = (message: string) => dispatch({ type: "notice", notice: { message, tone: "error" } });
    if (state.draft.events.length === 0) return fail("В программе нет дистанций. Загрузите приглашение Lenex.");
    if (!club || entryCount(club) === 0)
      return fail("Выберите команду и добавьте хотя бы одну дистанцию перед экспортом.");
    try {
      const text = writeLenex(exportedMeet(state.draft, club.id));
      if (await saveLenexFile(text, exportFileName(club))) {
        dispatch({ type: "notice", notice: { message: "Заявка Lenex сформирована и сохранена", tone: "success" } });
      }
    } catch (error) {
      fail(sentenceOf(error) || "Ошибка формирования Lenex");
    }
  };

  const deleteAthlete = () => {
    if (state.editedAthlete && window.confirm(deleteQuestion(state.editedAthlete))) dispatch({ type: "deleteAthlete" });
  };

  const counts = useMemo(
    () => ({
      program: state.draft.events.length,
      clubs: state.draft.clubs.length,
      athletes: allAthletes(state.draft),
      entries: allEntries(state.draft),
    }),
    [state.draft],
  );
  const meetLine = {
    overline: `${state.isDemo ? "Демонстрационный турнир" : "Текущее соревнование"} · ${meetDates(state.draft)}`,
    name: state.draft.name || "Соревнование",
    course: courseText(state.draft.course),
  };
  const closeDialog = () => dispatch({ type: "closeDialog" });
  const { view } = state;

  return (
    <div className={state.navOpen ? "le-app le-app-nav-open" : "le-app"}>
      <Nav view={view} counts={counts} open={state.navOpen} onChoose={(v) => dispatch({ type: "setView", view: v })} />
      {state.navOpen && (
        <button
          type="button"
          className="le-scrim"
          aria-label="Закрыть разделы"
          onClick={() => dispatch({ type: "closeNav" })}
        />
      )}
      <div className="le-main">
        <TopBar
          meet={meetLine}
          busy={state.busy}
          navOpen={state.navOpen}
          onMenu={() => dispatch({ type: "toggleNav" })}
          onOpen={openChooser}
          onExport={exportEntries}
        />
        <input
          ref={chooser}
          type="file"
          hidden
          accept=".lef,.lxf,.xml,application/xml,text/xml,application/zip"
          onChange={onFile}
          aria-hidden="true"
          tabIndex={-1}
        />
        <main className="le-page">
          <PageHead
            view={view}
            counter={
              view === "program"
                ? `${countLabel(state.draft.events.length, eventNouns)} · ${countLabel(state.draft.sessions.length, sessionNouns)}`
                : undefined
            }
          />
          {state.isDemo && <DemoNotice onOpen={openChooser} />}
          {(view === "athletes" || view === "entries") && (
            <ClubBar
              name={club?.name ?? "Команда не выбрана"}
              place={club?.region || club?.city || "Регион не указан"}
              athletes={club?.athletes.length ?? 0}
              onChange={() => dispatch({ type: "setView", view: "clubs", keepPanels: true })}
            />
          )}
          {view === "program" && <ProgramSection state={state} club={club} athlete={athlete} dispatch={dispatch} />}
          {view === "clubs" && <ClubsSection state={state} dispatch={dispatch} />}
          {view === "athletes" && <AthletesSection state={state} club={club} dispatch={dispatch} />}
          {view === "entries" && <EntriesSection state={state} club={club} athlete={athlete} dispatch={dispatch} />}
        </main>
      </div>
      {state.openDialog === "club" && (
        <ClubDialog
          club={state.newClub ? undefined : club}
          onSave={(c) => dispatch({ type: "saveClub", club: c })}
          onClose={closeDialog}
        />
      )}
      {state.openDialog === "athlete" && (
        <AthleteDialog
          athlete={state.editedAthlete}
          onSave={(a) => dispatch({ type: "saveAthlete", athlete: a })}
          onDelete={deleteAthlete}
          onClose={closeDialog}
        />
      )}
      {state.openDialog === "event" && athlete && (
        <EventPicker
          meet={state.draft}
          athlete={athlete}
          onAdd={(event) => dispatch({ type: "addEntry", event })}
          onClose={closeDialog}
        />
      )}
      {state.prompt && <ConfirmDialog prompt={state.prompt} close={() => dispatch({ type: "ask", prompt: null })} />}
      {state.notice && (
        <div className={`le-notice le-notice-${state.notice.tone}`}>
          <Notice
            notice={{ message: state.notice.message, error: state.notice.tone === "error" }}
            onClose={() => dispatch({ type: "notice", notice: null })}
            action={revertAction(state.notice, dispatch)}
          />
        </div>
      )}
    </div>
  );
}

function revertAction(notice: LegacyNotice, dispatch: (action: Action) => void) {
  const { revert } = notice;
  return revert && revert !== "pending"
    ? { label: "Вернуть", run: () => dispatch({ type: "revert", step: revert }) }
    : undefined;
}
