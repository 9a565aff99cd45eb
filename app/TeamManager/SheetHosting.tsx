// The sheet's hosting of the team section: the rail, and beside it either the sheet or the team
// page (the loaded section, its loading placeholder or the failure block). Part of the sheet's own
// code: the section itself comes through the loaded module.
import { useRef, useState, type ReactNode } from "react";
import type { Club, Meet } from "../core/index.ts";
import { countLabel, athleteNouns } from "../draft/names.ts";
import { HostBridge } from "../host/HostBridge.ts";
import {
  changeSection,
  persistenceText,
  useStoragePersistence,
  useTeamLoading,
  type TeamLoader,
  type TeamScreens,
} from "./hosting.ts";
import type { NavigationHandler, TeamDatabase } from "./index.tsx";
import { rosterIntoDraft } from "./pick.ts";
import { BesideRail, SectionRail } from "./Rail.tsx";
import type { TeamLesson, TeamPage } from "./state.ts";
import { TeamLoadFailed, TeamLoading } from "./TeamPlaceholder.tsx";

export interface SheetHostingProps {
  /** Loads the section's module. */
  loadTeam: TeamLoader;
  section: TeamPage | null;
  busy: boolean;
  teamScreens: TeamScreens | null;
  teamDb: TeamDatabase | null;
  teamLoadFailed: boolean;
  teamReload: number;
  protocol: Meet | null;
  draft: Meet;
  /** The team lesson running, if any; its database is built from `lessonDemo`. */
  lesson: TeamLesson | null;
  lessonDemo: Meet | null;
  /** Loading outcomes: keep `screens` and `keptTeamDb(teamDb, db)`, clear the failure; or set it. */
  onLoaded: (screens: TeamScreens, db: TeamDatabase) => void;
  onLoadFailed: () => void;
  /** "Попробовать снова": clear the failure and raise `teamReload`. */
  onRetry: () => void;
  setTeamDb: (db: TeamDatabase) => void;
  setBusy: (busy: boolean) => void;
  /** Sets `section` (the section's `onPage`). */
  setSection: (page: TeamPage) => void;
  /** `protocol` none and `section` the page. */
  openSection: (page: TeamPage) => void;
  /** `closeTeamSection`: `section` and `protocol` none; after a failed load, clear it and reload. */
  closeTeamSection: () => void;
  /** `addFromRoster`'s sheet side: save the club, make `first` current, and show `notice`. */
  addToDraft: (change: RosterAddition) => void;
  /** The entry sheet, shown while `section` is none. */
  children: ReactNode;
}

/** What `addFromRoster` asks of the sheet in one step. */
export interface RosterAddition {
  /** Saved as `saveClub` does. */
  club: Club;
  /** The first new athlete, made current; none when only the club was added. */
  firstAthleteId: string | null;
  /** Replaces `saveClub`'s notice. */
  notice: string;
}

/** `addFromRoster`: the picked athletes' copies in the draft's matching club, and the notice counting them. */
export function rosterAddition(draft: Meet, club: Club): RosterAddition {
  const { club: saved, added } = rosterIntoDraft(draft, club);
  return {
    club: saved,
    firstAthleteId: added[0]?.id ?? null,
    notice: `Команда в заявке · ${countLabel(added.length, athleteNouns)}`,
  };
}

export function SheetHosting(props: SheetHostingProps) {
  const navigation = useRef<NavigationHandler | null>(null);
  const { section, lesson } = props;
  // The web edition keeps the team in the browser: it asks to keep it, and says what it was told.
  const [web] = useState(() => lesson === null && !HostBridge.isPresent());
  // Narrow windows of the web edition, and of team lessons on a team page, have the rail across the top.
  const topBar = web || (lesson !== null && section !== null);
  // The web edition fetches the section and its database when it is first opened, not at the start.
  const [wanted, setWanted] = useState(!web);
  if (section !== null && !wanted) setWanted(true);
  useTeamLoading({
    loadTeam: props.loadTeam,
    armed: wanted,
    lessonDemo: props.lessonDemo,
    reload: props.teamReload,
    navigation,
    loaded: props.onLoaded,
    failed: props.onLoadFailed,
  });
  const persistence = useStoragePersistence(web && section !== null, globalThis.navigator?.storage);
  const Screens = props.teamScreens;

  let page: ReactNode = props.children;
  if (section !== null) {
    if (props.teamLoadFailed) page = <TeamLoadFailed onRetry={props.onRetry} />;
    else if (Screens && props.teamDb) {
      page = (
        <Screens.TeamSection
          example={lesson ?? undefined}
          initial={section}
          db={props.teamDb}
          setDb={props.setTeamDb}
          busy={props.busy}
          setBusy={props.setBusy}
          navigation={navigation}
          onPage={props.setSection}
          protocol={props.protocol}
          sheet={props.draft}
          close={props.closeTeamSection}
          add={(club) => props.addToDraft(rosterAddition(props.draft, club))}
        />
      );
    } else page = <TeamLoading section={section} />;
  }
  return (
    <>
      <SectionRail
        section={section}
        busy={props.busy}
        topBar={topBar}
        onSection={(name) => changeSection(name, navigation, props.closeTeamSection, props.openSection)}
      />
      <BesideRail topBar={topBar}>
        {section !== null && persistence !== null ? (
          <div className="tm-with-note">
            <p className={`tm-persistence tm-persistence--${persistence}`} role="status">
              {persistenceText[persistence]}
            </p>
            {page}
          </div>
        ) : (
          page
        )}
      </BesideRail>
    </>
  );
}
