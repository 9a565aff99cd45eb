// The team section: the roster and results history shown in place of the entry sheet. The sheet
// loads this module on first need and renders `TeamSection` with its inputs; the store and the
// matching rules are reached through this module too, so they load with it.
import { useCallback, useEffect, useReducer, useRef, useState, type DragEvent } from "react";
import { ConfirmDialog } from "../ui/ConfirmDialog.tsx";
import { commitTeamChange, type ConflictQuestion, type TeamChange } from "./commit.ts";
import { TeamFrame } from "./components/TeamFrame.tsx";
import { TeamPages } from "./components/TeamPages.tsx";
import { noticeView, teamView } from "./derive.ts";
import { readFailureText, readTeamFile } from "./season.ts";
import { standardsChange } from "./standardSets.ts";
import type { NavigationHandler, TeamSectionProps } from "./props.ts";
import { useNoticeLifetime } from "./useNoticeLifetime.ts";
import { initialState, reduce, type RailSection, type TeamPage } from "./state.ts";
import "./team.css";

export { conflictText, emptyTeamDatabase, readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "./store.ts";
export { lessonTeamDatabase } from "./lesson.ts";
export { clubKey, isSamePerson, matchImportRows, meetKey, normalizeName, personKey, swimEventKey } from "./matching.ts";
export type { RailSection, TeamLesson, TeamPage } from "./state.ts";
export type { NavigationHandler, NavigationSlot, TeamSectionProps } from "./props.ts";

export function TeamSection(props: TeamSectionProps) {
  const [state, dispatch] = useReducer(reduce, props, (first) =>
    initialState(first.initial, first.db, first.example, first.protocol),
  );
  const root = useRef<HTMLElement>(null);
  const latest = useRef({ props, state });
  latest.current = { props, state };
  const toTop = useCallback(() => {
    if (root.current) root.current.scrollTop = 0;
  }, []);

  const openTeamPage = useCallback(
    (page: RailSection | TeamPage, clubId: string | null = null) => {
      if (page === "Заявка") {
        latest.current.props.close();
        return;
      }
      latest.current.props.onPage(page);
      dispatch({ type: "open", clubId });
      toTop();
    },
    [toTop],
  );

  // A change made on both sides: the coach chooses which version of those records stays.
  const [question, setQuestion] = useState<ConflictQuestion | null>(null);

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
        ask: setQuestion,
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

  // A file read here, in results mode: its meet becomes the import data.
  const loadFile = useCallback(
    async (file: File) => {
      const { props } = latest.current;
      if (props.example !== undefined || props.busy) return;
      props.setBusy(true);
      dispatch({ type: "error", text: "" });
      dispatch({ type: "notice", text: "" });
      try {
        const read = await readTeamFile(file);
        if ("lists" in read) {
          const { props, state } = latest.current;
          await commit(standardsChange(props.db, file.name, read.lists, state.selectedClubId));
          return;
        }
        const { meet } = read;
        if (!meet.clubs.some((club) => club.athletes.length > 0)) {
          dispatch({ type: "error", text: "Это приглашение без спортсменов. Откройте его в разделе «Заявка»." });
        } else {
          dispatch({ type: "importData", meet });
          toTop();
        }
      } catch (failure) {
        dispatch({ type: "error", text: readFailureText(failure) });
      } finally {
        latest.current.props.setBusy(false);
      }
    },
    [toTop, commit],
  );

  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    const open =
      state.importData !== null || state.openForm !== null || state.openAthleteId !== null || state.confirm !== null;
    if (file && !open) void loadFile(file);
  };

  const undo = () => {
    const { undo: clubs, undoStandards: standards } = latest.current.state;
    const database = { ...props.db, clubs: clubs!, ...(standards && { standards }) };
    if (clubs) void commit({ database, notice: "Данные восстановлены", kind: "undo" });
  };

  const { confirm } = state;
  return (
    <main
      ref={root}
      className="tm-section"
      aria-label={props.initial === "pick" ? "Кого добавить в заявку?" : props.initial}
      onDragOver={(event) => event.preventDefault()}
      onDrop={onDrop}
    >
      <fieldset className="tm-content" disabled={props.busy}>
        <TeamFrame
          errorText={state.errorText}
          notice={noticeView(state)}
          onUndo={undo}
          onDismiss={() => dispatch({ type: "dropUndo" })}
        >
          <TeamPages
            view={teamView(state, props.initial, props.db)}
            state={state}
            props={props}
            dispatch={dispatch}
            openTeamPage={openTeamPage}
            commit={commit}
            loadFile={props.example === undefined ? loadFile : null}
            toTop={toTop}
          />
        </TeamFrame>
      </fieldset>
      {question && (
        <ConfirmDialog
          prompt={{
            title: "Эти данные изменили и в другом окне",
            body: `Пока вы работали здесь, в другом окне изменили: ${question.names.map((name) => `«${name}»`).join(", ")}. Записать ваш вариант поверх?`,
            action: "Записать мой вариант",
            accept: () => void question.overwrite(),
          }}
          close={() => {
            setQuestion(null);
            question.keep();
          }}
        />
      )}
      {confirm && (
        <ConfirmDialog
          prompt={{
            title: confirm.title,
            body: confirm.body,
            action: "Удалить",
            accept: () =>
              void commit({
                database: {
                  ...latest.current.props.db,
                  clubs: confirm.clubs,
                  ...(confirm.standards && { standards: confirm.standards }),
                },
                notice: "Данные удалены",
                kind: "remove",
                reset: confirm.reset,
              }),
          }}
          close={() => dispatch({ type: "confirm", prompt: null })}
        />
      )}
    </main>
  );
}
