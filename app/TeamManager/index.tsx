// The team section: the roster and results history shown in place of the entry sheet. The sheet
// loads this module on first need and renders `TeamSection` with its inputs; the store and the
// matching rules are reached through this module too, so they load with it.
import { useCallback, useEffect, useReducer, useRef } from "react";
import type { Club, Meet } from "../core/index.ts";
import { commitTeamChange, type TeamChange } from "./commit.ts";
import { PageSlot } from "./components/PageSlot.tsx";
import { TeamFrame } from "./components/TeamFrame.tsx";
import { noticeView, teamView, type TeamView } from "./derive.ts";
import { useNoticeLifetime } from "./useNoticeLifetime.ts";
import { fullName } from "./display.ts";
import { meetKey } from "./matching.ts";
import { initialState, reduce, type RailSection, type TeamLesson, type TeamPage } from "./state.ts";
import type { TeamDatabase } from "./store.ts";
import "./team.css";

export { conflictText, emptyTeamDatabase, readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";
export { lessonTeamDatabase } from "./lesson.ts";
export { clubKey, isSamePerson, matchImportRows, meetKey, normalizeName, personKey, swimEventKey } from "./matching.ts";
export type { RailSection, TeamLesson, TeamPage } from "./state.ts";

/** Takes a rail label; the section registers one while it is shown. */
export type NavigationHandler = (name: RailSection) => void;

/** The slot the section registers its rail handler in (a React ref object fits). */
export interface NavigationSlot {
  current: NavigationHandler | null;
}

export interface TeamSectionProps {
  /** The lesson in a team lesson: commits stay in memory and no file can be loaded. */
  example?: TeamLesson;
  /** The sheet's `section`: the page shown. */
  initial: TeamPage;
  db: TeamDatabase;
  setDb: (database: TeamDatabase) => void;
  busy: boolean;
  setBusy: (busy: boolean) => void;
  navigation: NavigationSlot;
  /** Sets the sheet's `section`. */
  onPage: (page: TeamPage) => void;
  /** A results file the sheet read, imported first. */
  protocol?: Meet | null;
  /** The working draft. */
  sheet: Meet;
  /** Back to the entry sheet (`closeTeamSection`). */
  close: () => void;
  /** Copies picked roster athletes into the draft (`addFromRoster`). */
  add: (club: Club) => void;
}

export function TeamSection(props: TeamSectionProps) {
  const [state, dispatch] = useReducer(reduce, props, (first) => initialState(first.initial, first.db, first.example, first.protocol));
  const root = useRef<HTMLElement>(null);
  const latest = useRef({ props, state });
  latest.current = { props, state };

  const openTeamPage = useCallback((page: RailSection | TeamPage, clubId: string | null = null) => {
    if (page === "Заявка") {
      latest.current.props.close();
      return;
    }
    latest.current.props.onPage(page);
    dispatch({ type: "open", clubId });
    if (root.current) root.current.scrollTop = 0;
  }, []);

  const commit = useCallback(
    (change: TeamChange) => {
      const { props, state } = latest.current;
      return commitTeamChange(change, {
        lesson: props.example !== undefined,
        held: props.db,
        page: props.initial,
        state,
        setDb: props.setDb,
        setBusy: props.setBusy,
        dispatch,
        openTeamPage,
      });
    },
    [openTeamPage],
  );

  const { navigation } = props;
  useEffect(() => {
    const handler: NavigationHandler = (name) => openTeamPage(name);
    navigation.current = handler;
    return () => {
      if (navigation.current === handler) navigation.current = null;
    };
  }, [navigation, openTeamPage]);

  useNoticeLifetime(state, dispatch);

  const undo = () => {
    const clubs = latest.current.state.undo;
    if (clubs) void commit({ database: { ...props.db, clubs }, notice: "Данные восстановлены", kind: "undo" });
  };

  return (
    <main ref={root} className="tm-section" aria-label={props.initial === "pick" ? "Кого добавить в заявку?" : props.initial}>
      <fieldset className="tm-content" disabled={props.busy}>
        <TeamFrame errorText={state.errorText} notice={noticeView(state)} onUndo={undo} onDismiss={() => dispatch({ type: "dropUndo" })}>
          <ViewSlot view={teamView(state, props.initial, props.db)} props={props} importData={state.importData} />
        </TeamFrame>
      </fieldset>
    </main>
  );
}

/** The page of the view shown: each has its head; their bodies come with the pages themselves. */
function ViewSlot({ view, props, importData }: { view: TeamView; props: TeamSectionProps; importData: Meet | null }) {
  switch (view.kind) {
    case "import": {
      const fileClubs = importData?.clubs.filter((club) => club.athletes.length > 0) ?? [];
      return <PageSlot kind="import" heading={fileClubs.length > 1 ? "Выберите клубы" : "Выберите спортсменов"} />;
    }
    case "clubForm":
    case "athleteForm":
      return <PageSlot kind={view.kind} />;
    case "athleteCard":
      return <PageSlot kind="athleteCard" heading={fullName(view.athlete)} />;
    case "pick":
      return <PageSlot kind="pick" heading="Кого добавить в заявку?" line={props.sheet.name} />;
    case "team":
      return <PageSlot kind="team" heading="Команда" />;
    case "meet": {
      const swim = props.db.clubs
        .flatMap((club) => club.athletes.flatMap((athlete) => athlete.swims ?? []))
        .find((each) => meetKey(each) === view.meetKey);
      return <PageSlot kind="meet" heading={swim?.meet} />;
    }
    case "results":
      return <PageSlot kind="results" heading="Результаты" />;
  }
}
