// The sheet's side of the team section: switching sections, and loading the section's code with its
// database. Part of the sheet's own code: what it needs of the section comes through the loaded
// module, so only types are imported from it here. The module loader is handed down from the
// bootstrap, which owns it.
import { useEffect, useRef, useState } from "react";
import type { Meet } from "../core/index.ts";
import type { NavigationSlot, RailSection, TeamDatabase, TeamPage } from "./index.tsx";

/** The loaded team section's module: `TeamSection`, the store, the matching rules. */
export type TeamScreens = typeof import("./index.tsx");

/** Loads the team section's module (the bootstrap's module loader). */
export type TeamLoader = () => Promise<TeamScreens>;

/**
 * `changeSection`: an open team section takes the label itself; otherwise "Заявка" closes the team
 * section and another label opens its page.
 */
export function changeSection(
  name: RailSection,
  navigation: NavigationSlot,
  closeTeamSection: () => void,
  openSection: (page: TeamPage) => void,
): void {
  if (navigation.current) navigation.current(name);
  else if (name === "Заявка") closeTeamSection();
  else openSection(name);
}

/** The database held stays unless the loaded one has a higher revision. */
export function keptTeamDb(held: TeamDatabase | null, loaded: TeamDatabase): TeamDatabase {
  return held && held.revision >= loaded.revision ? held : loaded;
}

/** The section's code, and then the lesson database built from the demo meet or the stored one. */
export async function loadTeamSection(
  loadTeam: TeamLoader,
  lessonDemo: Meet | null,
): Promise<{ screens: TeamScreens; db: TeamDatabase }> {
  const screens = await loadTeam();
  return { screens, db: lessonDemo ? screens.lessonTeamDatabase(lessonDemo) : await screens.readTeamDatabase() };
}

export interface TeamLoading {
  loadTeam: TeamLoader;
  /** The rail is shown: desktop edition or team lesson. */
  armed: boolean;
  /** The demo meet in a team lesson. */
  lessonDemo: Meet | null;
  /** `teamReload`: every change starts a new load. */
  reload: number;
  navigation: NavigationSlot;
  loaded: (screens: TeamScreens, db: TeamDatabase) => void;
  failed: () => void;
}

/**
 * Loads the section when armed, again at every change of `reload`, and on window focus while no
 * team page is open. An outcome is dropped when the screen has gone or a newer load has started.
 */
export function useTeamLoading({ loadTeam, armed, lessonDemo, reload, navigation, loaded, failed }: TeamLoading): void {
  const latest = useRef({ loadTeam, lessonDemo, navigation, loaded, failed });
  latest.current = { loadTeam, lessonDemo, navigation, loaded, failed };

  useEffect(() => {
    if (!armed) return;
    let newest = 0;
    let gone = false;
    const load = () => {
      const mine = ++newest;
      const current = () => !gone && mine === newest;
      loadTeamSection(latest.current.loadTeam, latest.current.lessonDemo).then(
        ({ screens, db }) => current() && latest.current.loaded(screens, db),
        () => current() && latest.current.failed(),
      );
    };
    const onFocus = () => {
      if (latest.current.navigation.current === null) load();
    };
    load();
    window.addEventListener("focus", onFocus);
    return () => {
      gone = true;
      window.removeEventListener("focus", onFocus);
    };
  }, [armed, reload]);
}

/** Whether the browser agreed to keep the site's storage: asked once, while the answer is pending null. */
export type Persistence = "kept" | "notKept" | "unavailable";

/** Asks the browser to keep the site's storage (the team database with it) when `active` first holds. */
export function useStoragePersistence(active: boolean, storage: StorageManager | undefined): Persistence | null {
  const [answer, setAnswer] = useState<Persistence | null>(null);
  const asked = useRef(false);
  useEffect(() => {
    if (!active || asked.current) return;
    asked.current = true;
    if (!storage?.persist) {
      setAnswer("unavailable");
      return;
    }
    storage
      .persisted()
      .then((kept) => kept || storage.persist())
      .then(
        (kept) => setAnswer(kept ? "kept" : "notKept"),
        () => setAnswer("unavailable"),
      );
  }, [active, storage]);
  return answer;
}

export const persistenceText: Record<Persistence, string> = {
  kept: "Браузер согласился хранить данные команды постоянно.",
  notKept: "Браузер не согласился хранить данные команды постоянно и может удалить их, когда на диске мало места.",
  unavailable: "Браузер не умеет хранить данные постоянно и может удалить данные команды, когда на диске мало места.",
};
