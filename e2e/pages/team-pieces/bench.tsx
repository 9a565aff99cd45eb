// Times, in this page, on one generated results document: readLenex alone against the whole import
// of 300 chosen athletes into a database of 500 (read, match, merge, commit to IndexedDB); and the
// opening of a card with 1,000 swims. e2e/bench/team-bench.mjs drives it.
import { createRoot } from "react-dom/client";
import type { Athlete, Club, SwimRecord } from "../../../app/core/index.ts";
import { loadCore, readLenex } from "../../../app/core/index.ts";
import { importRows, mergeImportIntoTeam } from "../../../app/TeamManager/importing.ts";
import { TeamSection } from "../../../app/TeamManager/index.tsx";
import { readTeamDatabase, writeTeamDatabase, type TeamDatabase } from "../../../app/TeamManager/store.ts";
import "../../../app/theme/tokens.css";
import "../../../app/ui/ui.css";

export interface TeamTimes {
  readLenex: number[];
  importAll: number[];
  openCard: { open: number[]; allStarts: number[] };
  fileAthletes: number;
  fileSwims: number;
  databaseSwims: number;
}

const oldSwim = (index: number): SwimRecord => ({
  meet: `Кубок ${index % 40}`,
  city: "Тула",
  start: `2025-0${1 + (index % 9)}-10`,
  date: `2025-0${1 + (index % 9)}-10`,
  course: index % 2 ? "SCM" : "LCM",
  event: String(index % 30),
  distance: [50, 100, 200, 400][index % 4],
  stroke: ["FREE", "BACK", "BREAST", "FLY"][index % 4],
  label: "100 м — Вольный стиль",
  time: `0${index % 10}:${String(10 + (index % 50)).padStart(2, "0")}.${String(index % 100).padStart(2, "0")}`,
  status: index % 17 === 0 ? "DSQ" : "",
});
const swimsOf = (count: number) => Array.from({ length: count }, (_, index) => oldSwim(index));

/** 300 cards of the file's first athletes in clubs of the same keys, and 200 others; 200 swims each. */
function databaseFor(chosen: Club[]): TeamDatabase {
  let left = 300;
  const known: Club[] = chosen.map((club) => {
    const athletes = club.athletes
      .slice(0, left)
      .map((athlete): Athlete => ({ ...athlete, id: `card-${athlete.id}`, entries: [], swims: swimsOf(200) }));
    left -= athletes.length;
    return { ...club, id: `club-${club.id}`, athletes };
  });
  const others = Array.from({ length: 200 }, (_, index): Athlete => ({
    id: `other-${index}`,
    lastName: `Другой${index}`,
    firstName: "Пловец",
    birthDate: "2011-01-01",
    gender: "M",
    entries: [],
    swims: swimsOf(200),
  }));
  return { revision: 0, clubs: [...known, { id: "others", name: "Прочие", city: "Тула", athletes: others }] };
}

async function measure(address: string, runs: number): Promise<TeamTimes> {
  await loadCore();
  const text = await (await fetch(address)).text();
  const first = readLenex(text, "results");
  const chosen: Club[] = [];
  for (let count = 0; count < 300; count += chosen[chosen.length - 1].athletes.length)
    chosen.push(first.clubs[chosen.length]);
  const database = databaseFor(chosen);
  const times: TeamTimes = {
    readLenex: [],
    importAll: [],
    openCard: { open: [], allStarts: [] },
    fileAthletes: first.clubs.reduce((n, club) => n + club.athletes.length, 0),
    fileSwims: first.clubs.reduce((n, club) => n + club.athletes.reduce((m, a) => m + (a.swims?.length ?? 0), 0), 0),
    databaseSwims: 500 * 200,
  };
  const chosenIds = chosen.map((club) => club.id);
  for (let run = 0; run < runs; run++) {
    let start = performance.now();
    readLenex(text, "results");
    times.readLenex.push(performance.now() - start);

    const held = { ...database, revision: (await readTeamDatabase()).revision };
    start = performance.now();
    const meet = readLenex(text, "results");
    const rows = importRows(meet, chosenIds, held).slice(0, 300);
    if (rows.some((row) => !row.exact)) throw new Error("a chosen athlete has no card");
    await writeTeamDatabase(mergeImportIntoTeam(held, rows, {}));
    times.importAll.push(performance.now() - start);
  }
  times.openCard = await openCards(runs);
  return times;
}

const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve)));

/**
 * From the click on the athlete's link until the card (in best times, as every opening starts) has
 * been laid out and painted; then the switch to "Все старты" until its 1,000 rows are painted.
 */
async function openCards(runs: number): Promise<{ open: number[]; allStarts: number[] }> {
  const athlete: Athlete = {
    id: "long",
    lastName: "Долгова",
    firstName: "Анна",
    birthDate: "2010-05-05",
    gender: "F",
    entries: [],
    swims: swimsOf(1000),
  };
  const db: TeamDatabase = { revision: 1, clubs: [{ id: "c", name: "Дельфин", city: "Тула", athletes: [athlete] }] };
  const root = document.getElementById("root")!;
  const navigation = { current: null };
  const times = { open: [] as number[], allStarts: [] as number[] };
  for (let run = 0; run < runs; run++) {
    const mount = createRoot(root);
    mount.render(
      <TeamSection
        initial="Команда"
        db={db}
        setDb={() => {}}
        busy={false}
        setBusy={() => {}}
        navigation={navigation}
        onPage={() => {}}
        sheet={{ name: "", city: "", startDate: "", endDate: "", course: "", sessions: [], events: [], clubs: [] }}
        close={() => {}}
        add={() => {}}
        example="roster"
      />,
    );
    await frame();
    const link = [...root.querySelectorAll("button")].find((button) => button.textContent === "Долгова Анна")!;
    const start = performance.now();
    link.click();
    await new Promise<void>((resolve) => {
      const check = () =>
        root.querySelector("[data-page=athleteCard] table") ? resolve() : requestAnimationFrame(check);
      check();
    });
    await frame();
    times.open.push(performance.now() - start);
    // Then the switch to every start: a table of all 1,000.
    const switched = performance.now();
    (root.querySelector("[aria-label='Результаты спортсмена'] button:last-child") as HTMLButtonElement).click();
    await new Promise<void>((resolve) => {
      const check = () =>
        root.querySelectorAll("[data-page=athleteCard] tbody tr").length === 1000
          ? resolve()
          : requestAnimationFrame(check);
      check();
    });
    await frame();
    times.allStarts.push(performance.now() - switched);
    mount.unmount();
  }
  return times;
}

Object.assign(window, { measure });
