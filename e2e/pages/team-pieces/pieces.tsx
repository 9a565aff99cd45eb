// The team section's pieces one at a time, chosen by the address's `piece`, for the browser tests.
import { StrictMode, useRef, useState } from "react";
import { createRoot } from "react-dom/client";
import "../../../app/theme/tokens.css";
import "../../../app/ui/ui.css";
import "../../../app/TeamManager/team.css";
import { loadCore } from "../../../app/core/index.ts";
import { SheetStandIn } from "./standIn.tsx";
import { MatchDialog } from "../../../app/TeamManager/components/MatchDialog.tsx";
import { TeamFrame } from "../../../app/TeamManager/components/TeamFrame.tsx";
import { TeamSection, type NavigationHandler, type TeamPage } from "../../../app/TeamManager/index.tsx";
import { matchImportRows } from "../../../app/TeamManager/matching.ts";
import { BesideRail, SectionRail } from "../../../app/TeamManager/Rail.tsx";
import { TeamLoadFailed, TeamLoading } from "../../../app/TeamManager/TeamPlaceholder.tsx";

const params = new URLSearchParams(location.search);
const piece = params.get("piece") ?? "section";
const section = (params.get("section") || null) as TeamPage | null;
const topBar = params.get("top") === "1";

const athlete = (id: string, lastName: string, firstName: string, birthDate: string) => ({
  id,
  lastName,
  firstName,
  birthDate,
  gender: "F",
  entries: [],
});
const database = {
  revision: 1,
  clubs: [
    {
      id: "c1",
      name: "Дельфин",
      city: "Москва",
      athletes: [athlete("a1", "Иванова", "Анна", "2012-04-01"), athlete("a2", "Петрова", "Мария", "2011-09-12")],
    },
    { id: "c2", name: "Волна", city: "Казань", athletes: [athlete("a3", "Иванова", "Анна", "2013-01-20")] },
  ],
};
const draft = {
  name: "Первенство города",
  city: "",
  startDate: "",
  endDate: "",
  course: "",
  sessions: [],
  events: [],
  clubs: [],
};

function Pieces() {
  const navigation = useRef<NavigationHandler | null>(null);
  const [report, setReport] = useState("");
  let body;
  if (piece === "hosting") return <SheetStandIn />;
  if (piece === "loading") body = <TeamLoading section={section ?? "Команда"} />;
  else if (piece === "failed") body = <TeamLoadFailed onRetry={() => setReport("retry")} />;
  else if (piece === "notice") {
    body = (
      <main className="tm-section">
        <fieldset className="tm-content">
          <TeamFrame
            errorText="База изменилась в другом окне. Откройте раздел заново."
            notice={{ text: "Данные удалены", undoable: true }}
            onUndo={() => setReport("undo")}
            onDismiss={() => setReport("dismiss")}
          >
            <h1 className="tm-title">Команда</h1>
          </TeamFrame>
        </fieldset>
      </main>
    );
  } else if (piece === "match") {
    const fileClub = { id: "f", name: "СШОР Дельфин", athletes: [athlete("file", "Иванова", "Анна", "2012-04-01")] };
    const [row] = matchImportRows(
      [fileClub],
      database.clubs.flatMap((club) => club.athletes),
    );
    body = report ? null : (
      <MatchDialog
        row={row}
        database={database}
        resolution="a1"
        onChoose={(choice) => setReport(`choice:${choice}`)}
        onClose={() => setReport("closed")}
      />
    );
  } else {
    body = (
      <TeamSection
        initial={section ?? "Команда"}
        db={database}
        setDb={() => {}}
        busy={false}
        setBusy={() => {}}
        navigation={navigation}
        onPage={() => {}}
        sheet={draft}
        close={() => {}}
        add={() => {}}
      />
    );
  }
  return (
    <>
      <SectionRail
        section={section}
        busy={params.get("busy") === "1"}
        onSection={(name) => setReport(`rail:${name}`)}
        topBar={topBar}
      />
      <BesideRail topBar={topBar}>{body}</BesideRail>
      <p data-testid="report" hidden>
        {report}
      </p>
    </>
  );
}

if (piece === "hosting") await loadCore();
createRoot(document.getElementById("root")!).render(
  <StrictMode>
    <Pieces />
  </StrictMode>,
);
