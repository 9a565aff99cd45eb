// The entry sheet's pieces wired to a small store, the way the screen wires them: on a real
// invitation (look checks, end-to-end test) or, with ?bench, on a generated one.
import { useMemo, useReducer, useState } from "react";
import { createRoot } from "react-dom/client";
import { loadCore, openLenexFile, type Athlete, type Club, type Meet } from "../../../app/core/index.ts";
import { EntryTimeInput } from "../../../app/ui/EntryTimeInput.tsx";
import { ByAthlete } from "../../../app/sheet-entry/components/ByAthlete.tsx";
import { DayStrip } from "../../../app/sheet-entry/components/DayStrip.tsx";
import type { EntryCellActions } from "../../../app/sheet-entry/components/EntryCell.tsx";
import { EventDetail } from "../../../app/sheet-entry/components/EventDetail.tsx";
import { Programme } from "../../../app/sheet-entry/components/Programme.tsx";
import { Roster } from "../../../app/sheet-entry/components/Roster.tsx";
import { Toolbar } from "../../../app/sheet-entry/components/Toolbar.tsx";
import { ToolbarWorkRow } from "../../../app/sheet-entry/components/ToolbarWorkRow.tsx";
import { addEntry, removeEntry, setEntryStatus, updateEntry } from "../../../app/sheet-entry/entries.ts";
import {
  athleteEvents,
  athleteGroups,
  clubEntryCount,
  currentEvent,
  dayEvents,
  days,
  distances,
  entryCounts,
  eventDate,
  eventEntryCount,
  eventRows,
  eventRowsEmpty,
  filteredEvents,
  foundAthletes,
  neighbourEvents,
  programmeGroups,
  rosterPosition,
  type SheetView,
  type ViewChange,
} from "../../../app/sheet-entry/programme.ts";
import { generatedDraft } from "./generate.ts";
import "./harness.css";

interface State extends SheetView {
  draft: Meet;
  currentClubId: string;
}

type Action = { type: "view"; change: ViewChange } | { type: "draft"; change: (draft: Meet, clubId: string) => Meet };

function reduce(state: State, action: Action): State {
  if (action.type === "view") return { ...state, ...action.change };
  const draft = action.change(state.draft, state.currentClubId);
  return draft === state.draft ? state : { ...state, draft };
}

function initialState(draft: Meet, fields: Partial<SheetView>): State {
  return {
    draft,
    currentClubId: draft.clubs[0]?.id ?? "",
    currentAthleteId: draft.clubs[0]?.athletes[0]?.id ?? "",
    sessionFilter: "all",
    distanceFilter: "all",
    eventQuery: "",
    athleteQuery: "",
    mode: "program",
    scope: "available",
    collapsedSessions: [],
    day: draft.sessions[0]?.date || draft.startDate || "all",
    currentEventId: draft.events[0]?.id ?? "",
    ...fields,
  };
}

function Sheet({ draft, fields }: { draft: Meet; fields: Partial<SheetView> }) {
  const [state, dispatch] = useReducer(reduce, undefined, () => initialState(draft, fields));
  const onView = useMemo(() => (change: ViewChange) => dispatch({ type: "view", change }), []);
  const actions = useMemo<EntryCellActions>(() => {
    const athleteOf = (meet: Meet, clubId: string, id: string) =>
      meet.clubs.find((c) => c.id === clubId)?.athletes.find((a) => a.id === id);
    return {
      onAdd: (athleteId, eventId) =>
        dispatch({
          type: "draft",
          change: (meet, clubId) => {
            const athlete = athleteOf(meet, clubId, athleteId);
            const event = meet.events.find((e) => e.id === eventId);
            return athlete && event ? addEntry(meet, clubId, athlete, event) : meet;
          },
        }),
      onRemove: (athleteId, eventId) => dispatch({ type: "draft", change: (meet, clubId) => removeEntry(meet, clubId, athleteId, eventId) }),
      onTime: (athleteId, eventId, entryTime) =>
        dispatch({ type: "draft", change: (meet, clubId) => updateEntry(meet, clubId, athleteId, eventId, { entryTime }) }),
      onStatus: (athleteId, eventId, value) =>
        dispatch({ type: "draft", change: (meet, clubId) => setEntryStatus(meet, clubId, athleteId, eventId, value) }),
    };
  }, []);
  const nothing = useMemo(() => () => {}, []);

  // What is shown, computed once per change of the draft or of the fields it reads.
  const meet = state.draft;
  const club: Club | undefined = meet.clubs.find((c) => c.id === state.currentClubId) ?? meet.clubs[0];
  const roster: Athlete[] = club?.athletes ?? [];
  const athlete = roster.find((a) => a.id === state.currentAthleteId) ?? roster[0];
  const found = useMemo(() => foundAthletes(roster, state.athleteQuery), [roster, state.athleteQuery]);
  const events = filteredEvents(meet, state);
  const event = currentEvent(meet, state);
  const groups = programmeGroups(meet, state);
  const counts = useMemo(() => entryCounts(roster), [roster]);
  const rows = useMemo(() => eventRows(meet, found, event, state.scope), [meet, found, event, state.scope]);
  const empty = eventRowsEmpty(club, roster, found, state);
  const { previous, next } = neighbourEvents(meet, state);
  const cards = useMemo(
    () => (athlete ? athleteGroups(meet, athleteEvents(meet, events, athlete, state.scope)) : []),
    [meet, events, athlete, state.scope],
  );
  const position = rosterPosition(roster, athlete);

  return (
    <div className="harness">
      <Toolbar
        sessions={meet.sessions}
        distances={distances(meet)}
        sessionFilter={state.sessionFilter}
        distanceFilter={state.distanceFilter}
        eventQuery={state.eventQuery}
        onView={onView}
      />
      <section className="harness-work" aria-label="Заявочный лист">
        <ToolbarWorkRow
          mode={state.mode}
          eventCount={events.length}
          entryCount={clubEntryCount(club)}
          hasClub={!!club}
          onView={onView}
          onNewAthlete={nothing}
        />
        {/* Both modes stay mounted, so switching shows one and hides the other. */}
        <div className="sg-by-event" hidden={state.mode !== "program"}>
            <DayStrip days={days(meet)} day={state.day} onView={onView} />
            <Programme
              groups={groups}
              eventCount={dayEvents(meet, state).length}
              currentEventId={event?.id ?? ""}
              entryCounts={counts}
              onView={onView}
            />
            <EventDetail
              event={event}
              session={meet.sessions.find((s) => s.id === event?.sessionId)}
              date={event ? eventDate(meet, event) : ""}
              entryCount={event ? eventEntryCount(roster, event.id) : 0}
              previous={previous}
              next={next}
              groups={groups}
              scope={state.scope}
              athleteQuery={state.athleteQuery}
              rows={rows}
              empty={empty}
              actions={actions}
              onView={onView}
              onNewClub={nothing}
              onNewAthlete={nothing}
            />
        </div>
        <div className="sg-by-athlete" hidden={state.mode !== "athlete"}>
            <Roster roster={roster} found={found} currentAthleteId={athlete?.id ?? ""} athleteQuery={state.athleteQuery} onView={onView} />
            <ByAthlete
              hasClub={!!club}
              roster={roster}
              athlete={athlete}
              previous={position.previous}
              next={position.next}
              groups={cards}
              scope={state.scope}
              collapsedSessions={state.collapsedSessions}
              actions={actions}
              onView={onView}
              onNewClub={nothing}
              onNewAthlete={nothing}
              onEditAthlete={nothing}
            />
        </div>
      </section>
    </div>
  );
}

/** The field alone, for the benchmark's reference keystroke. */
function BareField() {
  const [value, setValue] = useState("1:02.30");
  return <EntryTimeInput value={value} onChange={setValue} distance={100} label="Время отдельно" />;
}

// A club of the invitation's kind: girls and boys of several ages, one of them entered.
function demoClub(meet: Meet): Club {
  const person = (id: string, lastName: string, firstName: string, birthDate: string, gender: string): Athlete => ({
    id,
    lastName,
    firstName,
    birthDate,
    gender,
    license: id === "p1" ? "КМС" : undefined,
    entries: [],
  });
  const club: Club = {
    id: "c1",
    name: "Дельфин",
    shortName: "СШ Дельфин",
    athletes: [
      person("p1", "Иванова", "Анна", "2012-04-02", "F"),
      person("p2", "Петров", "Пётр", "2010-09-15", "M"),
      person("p3", "Сидорова", "Мария", "2015-01-20", "F"),
      person("p4", "Кузнецов", "Илья", "2008-06-30", "M"),
    ],
  };
  const first = meet.events[0];
  return first ? { ...club, athletes: club.athletes.map((a, i) => (i === 0 ? { ...a, entries: [{ eventId: first.id, entryTime: "NT" }] } : a)) } : club;
}

async function start() {
  await loadCore();
  const query = new URLSearchParams(location.search);
  let draft: Meet;
  const fields: Partial<SheetView> = {};
  if (query.has("bench")) {
    draft = generatedDraft();
    const counts = entryCounts(draft.clubs[0].athletes);
    const busiest = [...counts].sort((a, b) => b[1] - a[1])[0][0];
    Object.assign(fields, { currentEventId: busiest, day: "all", scope: "all" });
    createRoot(document.getElementById("bare")!).render(<BareField />);
  } else {
    const name = query.get("file") ?? "mytishchi-invite.lxf";
    const bytes = await (await fetch(`/__fixtures/lenex/${name}`)).blob();
    const meet = await openLenexFile(new File([bytes], name), "entries");
    draft = { ...meet, clubs: [demoClub(meet)] };
  }
  if (query.has("mode")) fields.mode = query.get("mode") === "athlete" ? "athlete" : "program";
  createRoot(document.getElementById("root")!).render(<Sheet draft={draft} fields={fields} />);
  document.body.dataset.ready = "yes";
}

start().catch((error: unknown) => {
  document.getElementById("failure")!.textContent = error instanceof Error ? error.message : String(error);
});
