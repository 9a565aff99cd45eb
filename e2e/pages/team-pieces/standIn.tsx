// The sheet's part in hosting the team section, stood in for by a few fields: the rail, the team
// pages through `SheetHosting`, and in place of the entry sheet a list of the draft's athletes
// with the best swims they carry.
import { useState } from "react";
import type { Meet } from "../../../app/core/index.ts";
import { fullName } from "../../../app/draft/names.ts";
import { keptTeamDb, type TeamScreens } from "../../../app/TeamManager/hosting.ts";
import type { TeamDatabase, TeamPage } from "../../../app/TeamManager/index.tsx";
import { SheetHosting, type RosterAddition } from "../../../app/TeamManager/SheetHosting.tsx";

const invitation: Meet = {
  name: "Открытое первенство",
  city: "",
  startDate: "",
  endDate: "",
  course: "LCM",
  sessions: [],
  events: [],
  clubs: [],
};

export function SheetStandIn() {
  const [section, setSection] = useState<TeamPage | null>(
    (new URLSearchParams(location.search).get("section") as TeamPage) || "Результаты",
  );
  const [busy, setBusy] = useState(false);
  const [screens, setScreens] = useState<TeamScreens | null>(null);
  const [teamDb, setTeamDb] = useState<TeamDatabase | null>(null);
  const [failed, setFailed] = useState(false);
  const [reload, setReload] = useState(0);
  const [draft, setDraft] = useState(invitation);
  const [notice, setNotice] = useState("");

  const reloadTeam = () => {
    setFailed(false);
    setReload((n) => n + 1);
  };
  const close = () => {
    setSection(null);
    if (failed) reloadTeam();
  };
  const addToDraft = ({ club, notice }: RosterAddition) => {
    setDraft((old) => ({
      ...old,
      clubs: old.clubs.some((each) => each.id === club.id)
        ? old.clubs.map((each) => (each.id === club.id ? club : each))
        : [...old.clubs, club],
    }));
    setSection(null);
    setNotice(notice);
  };

  return (
    <div className="sg-desktop-look">
      <SheetHosting
        loadTeam={() => import("../../../app/TeamManager/index.tsx")}
        section={section}
        busy={busy}
        teamScreens={screens}
        teamDb={teamDb}
        teamLoadFailed={failed}
        teamReload={reload}
        protocol={null}
        draft={draft}
        lesson={null}
        lessonDemo={null}
        onLoaded={(loaded, db) => {
          setScreens(() => loaded);
          setTeamDb((held) => keptTeamDb(held, db));
          setFailed(false);
        }}
        onLoadFailed={() => setFailed(true)}
        onRetry={reloadTeam}
        setTeamDb={setTeamDb}
        setBusy={setBusy}
        setSection={setSection}
        openSection={setSection}
        closeTeamSection={close}
        addToDraft={addToDraft}
      >
        <main className="tm-section" aria-label="Заявка">
          <div className="tm-content">
            <h1 className="tm-title">{draft.name}</h1>
            <button type="button" className="tm-button" onClick={() => setSection("pick")}>
              Из состава команды
            </button>
            {notice && <p role="status">{notice}</p>}
            <ul aria-label="Спортсмены заявки">
              {draft.clubs.flatMap((club) =>
                club.athletes.map((athlete) => (
                  <li
                    key={athlete.id}
                  >{`${fullName(athlete)}: ${(athlete.swims ?? []).map((swim) => `${swim.distance} ${swim.stroke} ${swim.course} ${swim.time}`).join(", ")}`}</li>
                )),
              )}
            </ul>
          </div>
        </main>
      </SheetHosting>
    </div>
  );
}
