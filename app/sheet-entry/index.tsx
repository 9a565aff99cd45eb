import { useEffect, useReducer, useRef, useState } from "react";
import { openLenexFile } from "../core/index.ts";
import { lessonDraft } from "../draft/demo.ts";
import { browserStore, loadDraft, saveDraft } from "../draft/store.ts";
import { requestLaunchFile } from "../host/launchFile.ts";
import { HostBridge } from "../host/HostBridge.ts";
import { ConfirmDialog } from "../ui/ConfirmDialog.tsx";
import { Notice } from "../ui/Notice.tsx";
import { ContextBar } from "./components/ContextBar.tsx";
import { Footer } from "./components/Footer.tsx";
import { Header } from "./components/Header.tsx";
import { SectionLoading } from "./components/SectionLoading.tsx";
import { SidePanel } from "./components/SidePanel.tsx";
import { StartPage } from "./components/StartPage.tsx";
import { clubButtonLabel, currentClub, hasMeet, meetFacts, roster, rosterLabel } from "./derive.ts";
import { openFile } from "./openFile.ts";
import { initialState, reduce, startConditions, type Action, type SheetState, type StartConditions } from "./state.ts";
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

function createState(start: StartConditions): SheetState {
  return initialState(start, start.lesson !== null ? { data: lessonDraft(), isDemo: true } : loadDraft(browserStore));
}

export function RootView() {
  const [start] = useState(() => startConditions(HostBridge.isPresent(), location.search));
  const [state, dispatch] = useReducer(reduce, start, createState);
  const latest = useRef(state);
  latest.current = state;
  const chooser = useRef<HTMLInputElement>(null);
  const practice = start.lesson !== null;

  const open = (file: File | null | undefined) =>
    openFile(file, { start, getState: () => latest.current, dispatch, open: openLenexFile }).finally(() => {
      if (chooser.current) chooser.current.value = "";
    });
  const opener = useRef(open);
  opener.current = open;

  // Stored after every change of the draft, and once at the start.
  useEffect(() => {
    if (practice) return;
    if (!saveDraft(browserStore, state.draft, state.isDemo)) {
      dispatch({ type: "showNotice", message: "Черновик не сохранился. Скачайте заявку до закрытия окна.", error: true });
    }
  }, [practice, state.draft, state.isDemo]);

  useEffect(() => {
    if (!state.notice) return;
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
    if (start.desktop) {
      requestLaunchFile().then((file) => {
        if (alive && file) opener.current(new File([file.bytes as Uint8Array<ArrayBuffer>], file.name));
      }, failed);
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
    };
  }, [practice, start.desktop]);

  if (state.section !== null) {
    return (
      <div className="sg-screen sg-desktop-look">
        <SectionLoading section={state.section} />
      </div>
    );
  }

  const meet = hasMeet(state.draft);
  const club = currentClub(state);
  const athletes = roster(state);
  const chooseFile = () => chooser.current?.click();
  const classes = ["sg-screen", practice && "sg-practice", start.railShown && "sg-desktop-look", !meet && "sg-start-look"];

  return (
    <div className={classes.filter(Boolean).join(" ")}>
      {state.prompt && <ConfirmDialog prompt={state.prompt} close={() => dispatch({ type: "closePrompt" })} />}
      <input
        ref={chooser}
        type="file"
        hidden
        accept={chooserTypes}
        aria-label="Файл LENEX"
        onChange={(event) => open(event.currentTarget.files?.[0])}
      />
      <Header
        showMark={!start.railShown}
        showInstaller={!start.desktop && !practice && !meet}
        meetName={meet ? state.draft.name : null}
        practiceKind={practice ? (start.lesson === "lef" ? "lef" : "lxf") : null}
        busy={state.busy}
        onOpen={chooseFile}
        onReset={() => location.reload()}
        onExport={onExport}
      />
      <main className="sg-main">
        {meet ? (
          <>
            <ContextBar
              clubLabel={clubButtonLabel(state.draft, club)}
              rosterLabel={rosterLabel(athletes)}
              facts={start.railShown ? null : meetFacts(state.draft)}
              onClubs={() => dispatch({ type: "openPanel", panel: "clubs" })}
              onRoster={() =>
                dispatch(club ? { type: "openPanel", panel: "athletes" } : { type: "openPanel", panel: "clubs", clubForm: "new" })
              }
              onPick={start.railShown ? () => dispatch({ type: "setSection", section: "pick" }) : null}
            />
            <section className="sg-work" aria-label="Заявочный лист" />
          </>
        ) : (
          <StartPage
            desktop={start.desktop}
            busy={state.busy}
            dragOver={state.dragOver}
            onChoose={chooseFile}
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
          <PanelContent state={state} dispatch={dispatch} />
        </SidePanel>
      )}
      {state.notice && <Notice notice={state.notice} onClose={() => dispatch({ type: "clearNotice" })} />}
    </div>
  );
}

/** Export comes with the entry sheet's work area. */
function onExport() {}

function PanelContent({ state }: { state: SheetState; dispatch: (action: Action) => void }) {
  return <h2 className="sg-panel-title">{state.panel === "clubs" ? "Команды" : "Спортсмены"}</h2>;
}
