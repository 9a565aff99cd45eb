import { memo, useRef, type ReactNode } from "react";
import type { entrySheet } from "../derive.ts";
import type { SheetView, ViewChange } from "../programme.ts";
import { ByAthlete } from "./ByAthlete.tsx";
import { DayStrip } from "./DayStrip.tsx";
import type { EntryCellActions } from "./EntryCell.tsx";
import { EventDetail } from "./EventDetail.tsx";
import { Programme } from "./Programme.tsx";
import type { RelayActions } from "./RelayTeams.tsx";
import { Roster } from "./Roster.tsx";
import { Toolbar } from "./Toolbar.tsx";
import { ToolbarWorkRow } from "./ToolbarWorkRow.tsx";

export interface WorkAreaProps {
  sheet: ReturnType<typeof entrySheet>;
  view: SheetView;
  /** The practice look hides the toolbar. */
  showToolbar: boolean;
  actions: EntryCellActions;
  relayActions: RelayActions;
  onView: (change: ViewChange) => void;
  onNewClub: () => void;
  onNewAthlete: () => void;
  onEditAthlete: (athleteId: string) => void;
  onAddMany: (athleteIds: readonly string[], eventId: string) => void;
}

type Sheet = ReturnType<typeof entrySheet>;

/**
 * A mode's area, kept drawn while the other mode is in use: hidden and not updated meanwhile, so
 * switching back applies only what changed, instead of drawing every row again.
 */
const Kept = memo(
  function Kept({ shown, children }: { shown: boolean; children: ReactNode }) {
    return <div hidden={!shown}>{children}</div>;
  },
  (before, after) => !before.shown && !after.shown,
);

/** The toolbar and the work area of the mode in use. */
export function WorkArea({
  sheet,
  view,
  showToolbar,
  actions,
  relayActions,
  onView,
  onNewClub,
  onNewAthlete,
  onEditAthlete,
  onAddMany,
}: WorkAreaProps) {
  const hasClub = sheet.club !== undefined;
  const last = useRef<{ program?: Extract<Sheet, { mode: "program" }>; athlete?: Extract<Sheet, { mode: "athlete" }> }>(
    {},
  );
  if (sheet.mode === "program") last.current.program = sheet;
  else last.current.athlete = sheet;
  const { program, athlete } = last.current;
  return (
    <>
      {showToolbar && (
        <Toolbar
          sessions={sheet.sessions}
          distances={sheet.distances}
          sessionFilter={view.sessionFilter}
          distanceFilter={view.distanceFilter}
          eventQuery={view.eventQuery}
          onView={onView}
        />
      )}
      <section className="sg-work" aria-label="Заявочный лист">
        <ToolbarWorkRow
          mode={sheet.mode}
          eventCount={sheet.eventCount}
          entryCount={sheet.entryCount}
          hasClub={hasClub}
          onView={onView}
          onNewAthlete={hasClub ? onNewAthlete : onNewClub}
        />
        {program && (
          <Kept shown={view.mode === "program"}>
            <div className="sg-by-event">
              <DayStrip days={program.days} day={view.day} onView={onView} />
              <Programme
                groups={program.groups}
                eventCount={program.dayEventCount}
                currentEventId={program.event?.id ?? ""}
                entryCounts={program.entryCounts}
                onView={onView}
              />
              <EventDetail
                event={program.event}
                session={program.session}
                date={program.date}
                entryCount={program.eventEntryCount}
                previous={program.previous}
                next={program.next}
                groups={program.groups}
                scope={view.scope}
                athleteQuery={view.athleteQuery}
                rows={program.rows}
                notes={program.notes}
                groupLabels={program.groupLabels}
                athleteSort={view.athleteSort}
                onAddMany={onAddMany}
                empty={program.empty}
                actions={actions}
                relays={program.relays}
                relayActions={relayActions}
                onView={onView}
                onNewClub={onNewClub}
                onNewAthlete={onNewAthlete}
              />
            </div>
          </Kept>
        )}
        {athlete && (
          <Kept shown={view.mode === "athlete"}>
            <div className="sg-by-athlete">
              <Roster
                roster={athlete.roster}
                found={athlete.found}
                currentAthleteId={athlete.athlete?.id ?? ""}
                athleteQuery={view.athleteQuery}
                athleteSort={view.athleteSort}
                onView={onView}
              />
              <ByAthlete
                hasClub={hasClub}
                roster={athlete.roster}
                athlete={athlete.athlete}
                previous={athlete.previous}
                next={athlete.next}
                groups={athlete.groups}
                relayPlaces={athlete.relayPlaces}
                notes={athlete.notes}
                limitText={athlete.limitText}
                sessionLimits={athlete.sessionLimits}
                scope={view.scope}
                collapsedSessions={view.collapsedSessions}
                actions={actions}
                onView={onView}
                onNewClub={onNewClub}
                onNewAthlete={onNewAthlete}
                onEditAthlete={onEditAthlete}
              />
            </div>
          </Kept>
        )}
      </section>
    </>
  );
}
