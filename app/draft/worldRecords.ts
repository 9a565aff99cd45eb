// World records of the individual pool events, as a check on typed entry times: a time faster
// than the record is almost always a typing slip.
// Source: World Aquatics, "World Records" (worldaquatics.com/swimming/records), as of 2025-08-03.

// Course, gender, stroke: times for 50, 100, 200, 400, 800 and 1500 m ("-" where the event is not held).
const table = `
LCM M FREE     20.91  46.40  1:42.00  3:39.96  7:32.12  14:30.67
LCM M BACK     23.55  51.60  1:51.92  -        -        -
LCM M BREAST   25.95  56.88  2:05.48  -        -        -
LCM M FLY      22.27  49.45  1:50.34  -        -        -
LCM M MEDLEY   -      -      1:52.69  4:02.50  -        -
LCM F FREE     23.61  51.71  1:52.23  3:54.18  8:04.12  15:20.48
LCM F BACK     26.86  57.13  2:03.14  -        -        -
LCM F BREAST   29.16  1:04.13 2:17.55 -        -        -
LCM F FLY      24.43  54.60  2:01.81  -        -        -
LCM F MEDLEY   -      -      2:05.70  4:23.65  -        -
SCM M FREE     19.90  44.84  1:39.37  3:32.25  7:20.46  14:06.88
SCM M BACK     22.11  48.33  1:45.63  -        -        -
SCM M BREAST   24.95  55.28  2:00.16  -        -        -
SCM M FLY      21.32  47.71  1:46.85  -        -        -
SCM M MEDLEY   -      49.28  1:48.88  3:54.81  -        -
SCM F FREE     22.83  50.25  1:50.31  3:50.25  7:57.42  15:08.24
SCM F BACK     25.23  54.02  1:57.33  -        -        -
SCM F BREAST   28.37  1:02.36 2:12.50 -        -        -
SCM F FLY      23.94  52.71  1:59.32  -        -        -
SCM F MEDLEY   -      55.11  2:01.63  4:15.48  -        -
`;

const distances = [50, 100, 200, 400, 800, 1500];

let records: Map<string, number> | undefined;

/** "1:02.30" or "34.21" as hundredths. */
function hundredths(time: string): number {
  const [seconds, minutes = "0"] = time.split(":").reverse();
  return Math.round((Number(minutes) * 60 + Number(seconds)) * 100);
}

function readTable(): Map<string, number> {
  const read = new Map<string, number>();
  for (const line of table.trim().split("\n")) {
    const [course, gender, stroke, ...times] = line.trim().split(/\s+/);
    times.forEach((time, i) => {
      if (time !== "-") read.set(`${course} ${gender} ${stroke} ${distances[i]}`, hundredths(time));
    });
  }
  return read;
}

/** The world record in hundredths for an individual pool event, or undefined when none is listed. */
export function worldRecord(course: string, gender: string, stroke: string, distance: number): number | undefined {
  records ??= readTable();
  return records.get(`${course} ${gender} ${stroke} ${distance}`);
}

export const fasterThanRecord = "Быстрее мирового рекорда — проверьте время";
