// The demo meet every lesson is built on, as plain data. Built afresh on each call, so callers may
// keep or change what they get.
import type { Athlete, Club, Event, Meet, Session } from "../core/index.ts";

const sessions: Session[] = [
  { id: "session-1", number: "1", name: "Первая сессия", date: "2026-12-19", startTime: "10:00:00" },
  { id: "session-2", number: "2", name: "Вторая сессия", date: "2026-12-20", startTime: "10:00:00" },
];

// Six race kinds, each for girls and then for boys; labels as the core's eventLabel writes them.
const races: [distance: number, stroke: string, label: string, sessionId: string][] = [
  [50, "FREE", "50 м — Вольный стиль", "session-1"],
  [100, "BACK", "100 м — На спине", "session-1"],
  [100, "BREAST", "100 м — Брасс", "session-1"],
  [100, "FREE", "100 м — Вольный стиль", "session-2"],
  [200, "MEDLEY", "200 м — Комплексное плавание", "session-2"],
  [50, "FLY", "50 м — Баттерфляй", "session-2"],
];

function demoEvents(): Event[] {
  return races.flatMap(([distance, stroke, name, sessionId], race) =>
    ["F", "M"].map((gender, g) => {
      const k = String(race * 2 + g + 1);
      return {
        id: k,
        number: k,
        name,
        distance,
        stroke,
        gender,
        sessionId,
        ageGroups: [
          { id: "1", minAge: 9, maxAge: 18 },
          { id: "2", minAge: 19 },
        ],
      };
    }),
  );
}

const athletes: [
  id: string,
  lastName: string,
  firstName: string,
  gender: string,
  birthDate: string,
  entries: [string, string][],
][] = [
  [
    "demo-athlete-1",
    "Соколова",
    "Анна",
    "F",
    "2014-07-12",
    [
      ["1", "34.21"],
      ["3", "1:25.48"],
      ["7", "1:15.10"],
      ["11", "41.06"],
    ],
  ],
  [
    "demo-athlete-2",
    "Морозов",
    "Илья",
    "M",
    "2015-03-19",
    [
      ["2", "35.83"],
      ["4", "NT"],
      ["6", "1:44.22"],
    ],
  ],
  [
    "demo-athlete-3",
    "Волкова",
    "Мария",
    "F",
    "2012-09-04",
    [
      ["1", "29.90"],
      ["3", "1:12.80"],
      ["9", "2:47.05"],
      ["11", "31.52"],
    ],
  ],
  [
    "demo-athlete-4",
    "Лебедев",
    "Артём",
    "M",
    "2013-04-22",
    [
      ["2", "28.41"],
      ["6", "1:19.32"],
      ["8", "1:03.89"],
      ["10", "NT"],
    ],
  ],
  [
    "demo-athlete-5",
    "Новикова",
    "Полина",
    "F",
    "2010-11-09",
    [
      ["3", "1:09.67"],
      ["5", "1:25.24"],
      ["7", "1:03.20"],
      ["9", "2:35.76"],
    ],
  ],
];

function demoClub(): Club {
  return {
    id: "demo-club-1",
    name: "Спортивный клуб «Дельфин»",
    shortName: "Дельфин",
    city: "Москва",
    region: "МОС",
    nation: "RUS",
    athletes: athletes.map(([id, lastName, firstName, gender, birthDate, entries]): Athlete => ({
      id,
      firstName,
      lastName,
      birthDate,
      gender,
      entries: entries.map(([eventId, entryTime]) => ({ eventId, entryTime })),
    })),
  };
}

export function demoMeet(): Meet {
  return {
    name: "Демонстрационные соревнования по плаванию",
    city: "Москва",
    startDate: "2026-12-19",
    endDate: "2026-12-20",
    course: "SCM",
    sessions: sessions.map((session) => ({ ...session })),
    events: demoEvents(),
    clubs: [demoClub()],
  };
}

/** The practice draft: the demo meet renamed, without the first athlete's entry for event 1. */
export function lessonDraft(): Meet {
  const meet = demoMeet();
  const [club] = meet.clubs;
  const [first, ...others] = club.athletes;
  return {
    ...meet,
    name: "Кубок «Дельфина»",
    clubs: [
      { ...club, athletes: [{ ...first, entries: first.entries.filter((entry) => entry.eventId !== "1") }, ...others] },
    ],
  };
}
