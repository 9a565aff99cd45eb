// The entry sheet's pieces wired to a small store, the way the screen wires them: on a real
// invitation (look checks, end-to-end test) or, with ?bench, on a generated one.
import { useMemo, useReducer, useState } from "react";
import { createRoot } from "react-dom/client";
import {
  loadCore,
  openLenexFile,
  reckoningSettings,
  type Athlete,
  type Club,
  type Meet,
} from "../../../app/core/index.ts";
import { draftKey } from "../../../app/draft/store.ts";
import { EntryTimeInput } from "../../../app/ui/EntryTimeInput.tsx";
import { WorkArea } from "../../../app/sheet-entry/components/WorkArea.tsx";
import { entrySheet } from "../../../app/sheet-entry/derive.ts";
import { prepare, RootView } from "../../../app/sheet-entry/index.tsx";
import { entryCounts, type SheetView } from "../../../app/sheet-entry/programme.ts";
import { initialState, reduce, sheetCallbacks, startConditions } from "../../../app/sheet-entry/state.ts";
import { DraftSync } from "../../../app/draft/sync.ts";
import { generatedDraft } from "./generate.ts";
import "./harness.css";

/** The work area alone, on the screen's own state, reducer and derived values. */
function Sheet({ draft, fields }: { draft: Meet; fields: Partial<SheetView> }) {
  const [state, dispatch] = useReducer(reduce, undefined, () => ({
    ...initialState(startConditions(false, ""), { data: draft, isDemo: false }),
    ...fields,
  }));
  const callbacks = useMemo(() => sheetCallbacks(dispatch), []);
  return (
    <div className="harness">
      <WorkArea sheet={entrySheet(state)} view={state} showToolbar {...callbacks} />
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
  return first
    ? {
        ...club,
        athletes: club.athletes.map((a, i) =>
          i === 0 ? { ...a, entries: [{ eventId: first.id, entryTime: "NT" }] } : a,
        ),
      }
    : club;
}

async function start() {
  await loadCore();
  const query = new URLSearchParams(location.search);
  if (query.has("bench")) {
    // The whole sheet screen on the generated draft, beside a bare field for the reference.
    const draft = generatedDraft();
    const counts = entryCounts(draft.clubs[0].athletes);
    const busiest = [...counts].sort((a, b) => b[1] - a[1])[0][0];
    const sessionId = draft.events.find((e) => e.id === busiest)!.sessionId;
    const day = draft.sessions.find((s) => s.id === sessionId)!.date;
    localStorage.setItem(draftKey, JSON.stringify({ data: draft, isDemo: false }));
    // The core remembers the reckoning of the last document asked about; forget the generator's,
    // as a fresh page would, so the screen's own copy of the document is the one remembered.
    reckoningSettings({ ...draft, sourceXml: undefined });
    document.body.dataset.busiest = busiest;
    document.body.dataset.source = String(draft.sourceXml?.length ?? 0);
    // The benchmark opens the same invitation on the start page.
    (window as { benchSource?: string }).benchSource = draft.sourceXml;
    // The benchmark times the storing of each change.
    (window as { DraftSync?: typeof DraftSync }).DraftSync = DraftSync;
    document.body.dataset.day = day;
    createRoot(document.getElementById("bare")!).render(<BareField />);
    const prepared = await prepare();
    createRoot(document.getElementById("root")!).render(
      <RootView prepared={prepared} loadTeam={() => import("../../../app/TeamManager/index.tsx")} />,
    );
    document.body.dataset.ready = "yes";
    return;
  }
  const name = query.get("file") ?? "mytishchi-invite.lxf";
  const bytes = await (await fetch(`/__fixtures/lenex/${name}`)).blob();
  const meet = await openLenexFile(new File([bytes], name), "entries");
  const draft = { ...meet, clubs: [demoClub(meet)] };
  const fields: Partial<SheetView> = {};
  if (query.has("mode")) fields.mode = query.get("mode") === "athlete" ? "athlete" : "program";
  createRoot(document.getElementById("root")!).render(<Sheet draft={draft} fields={fields} />);
  document.body.dataset.ready = "yes";
}

start().catch((error: unknown) => {
  document.getElementById("failure")!.textContent = error instanceof Error ? error.message : String(error);
});
