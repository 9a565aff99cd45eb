import type { entrySheet } from "../derive.ts";
import type { SheetView, ViewChange } from "../programme.ts";
import { ByAthlete } from "./ByAthlete.tsx";
import { DayStrip } from "./DayStrip.tsx";
import type { EntryCellActions } from "./EntryCell.tsx";
import { EventDetail } from "./EventDetail.tsx";
import { Programme } from "./Programme.tsx";
import { Roster } from "./Roster.tsx";
import { Toolbar } from "./Toolbar.tsx";
import { ToolbarWorkRow } from "./ToolbarWorkRow.tsx";

export interface WorkAreaProps {
  sheet: ReturnType<typeof entrySheet>;
  view: SheetView;
  /** The practice look hides the toolbar. */
  showToolbar: boolean;
  actions: EntryCellActions;
  onView: (change: ViewChange) => void;
  onNewClub: () => void;
  onNewAthlete: () => void;
  onEditAthlete: (athleteId: string) => void;
}

/** The toolbar and the work area of the mode in use. */
export function WorkArea({ sheet, view, showToolbar, actions, onView, onNewClub, onNewAthlete, onEditAthlete }: WorkAreaProps) {
  const hasClub = sheet.club !== undefined;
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
        {sheet.mode === "program" ? (
          <div className="sg-by-event">
            <DayStrip days={sheet.days} day={view.day} onView={onView} />
            <Programme
              groups={sheet.groups}
              eventCount={sheet.dayEventCount}
              currentEventId={sheet.event?.id ?? ""}
              entryCounts={sheet.entryCounts}
              onView={onView}
            />
            <EventDetail
              event={sheet.event}
              session={sheet.session}
              date={sheet.date}
              entryCount={sheet.eventEntryCount}
              previous={sheet.previous}
              next={sheet.next}
              groups={sheet.groups}
              scope={view.scope}
              athleteQuery={view.athleteQuery}
              rows={sheet.rows}
              empty={sheet.empty}
              actions={actions}
              onView={onView}
              onNewClub={onNewClub}
              onNewAthlete={onNewAthlete}
            />
          </div>
        ) : (
          <div className="sg-by-athlete">
            <Roster
              roster={sheet.roster}
              found={sheet.found}
              currentAthleteId={sheet.athlete?.id ?? ""}
              athleteQuery={view.athleteQuery}
              onView={onView}
            />
            <ByAthlete
              hasClub={hasClub}
              roster={sheet.roster}
              athlete={sheet.athlete}
              previous={sheet.previous}
              next={sheet.next}
              groups={sheet.groups}
              scope={view.scope}
              collapsedSessions={view.collapsedSessions}
              actions={actions}
              onView={onView}
              onNewClub={onNewClub}
              onNewAthlete={onNewAthlete}
              onEditAthlete={onEditAthlete}
            />
          </div>
        )}
      </section>
    </>
  );
}
