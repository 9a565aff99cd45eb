// @vitest-environment jsdom
// Rank marks beside best times on the pick page and the athlete card, against the real invitation.
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { existsSync, readFileSync } from "node:fs";
import { afterEach, beforeAll, expect, it, vi } from "vitest";
import { loadCore } from "../../build/wasm/lenex-core.mjs";
import type { Meet } from "../core/index.ts";
import { TeamSection, type TeamSectionProps } from "./index.tsx";
import { stubModalDialogs, testAthlete, testClub, testSwim } from "./testRecords.ts";

vi.mock("../core/index.ts", async () => {
  const { loadCore, LenexError } = await import("../../build/wasm/lenex-core.mjs");
  return { ...(await loadCore()), LenexError };
});

beforeAll(stubModalDialogs);
afterEach(cleanup);

const core = await loadCore();
const fixtures = ["../../../shared/fixtures/lenex/", "../../../../shared/fixtures/lenex/"]
  .map((path) => new URL(path, import.meta.url))
  .find((url) => existsSync(url))!;
const name = "mytishchi-invite.lxf";
const invitation: Meet = await core.openLenexFile({ name, bytes: readFileSync(new URL(name, fixtures)) }, "entries");

// A girl of 12 with a 25 m butterfly swim of 29.29 (girls' ranks: кмс 28.45, I 30.95), the same time
// in a 50 m pool, and a race the meet does not hold.
const fly = { distance: 50, stroke: "FLY", label: "50 м — Баттерфляй" };
const anna = testAthlete({
  id: "r1",
  lastName: "Белова",
  firstName: "Анна",
  gender: "F",
  birthDate: "2014-03-01",
  swims: [
    testSwim({ ...fly, time: "00:29.29" }),
    testSwim({ ...fly, course: "LCM", time: "00:29.10" }),
    testSwim({ distance: 800, stroke: "FREE", label: "800 м — Вольный стиль", time: "10:01.00" }),
  ],
});
const roster = testClub({ id: "r", athletes: [anna] });

function show(initial: TeamSectionProps["initial"]) {
  render(
    <TeamSection
      example="roster"
      initial={initial}
      db={{ revision: 1, clubs: [roster] }}
      setDb={vi.fn()}
      busy={false}
      setBusy={vi.fn()}
      navigation={{ current: null }}
      onPage={vi.fn()}
      sheet={invitation}
      close={vi.fn()}
      add={vi.fn()}
    />,
  );
}

it("the pick page lists the best times of the meet's races with their marks", () => {
  show("pick");
  const best = screen.getByRole("list", { name: "Лучшие времена Белова Анна" });
  expect(
    within(best)
      .getAllByRole("listitem")
      .map((item) => item.textContent),
  ).toEqual(["50 м — Баттерфляй 00:29.29 Iдо кмс −0.84"]);
});

it("the athlete card marks the best times measured in the meet's pool only", () => {
  show("Команда");
  fireEvent.click(screen.getByRole("button", { name: "Белова Анна" }));
  const rows = within(screen.getAllByRole("table")[0]).getAllByRole("row").slice(1);
  const marks = rows.map((row) => row.querySelector(".kv-mark")?.textContent ?? "");
  expect(marks.sort()).toEqual(["", "", "Iдо кмс −0.84"]);
});
