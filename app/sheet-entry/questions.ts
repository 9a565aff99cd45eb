// The questions asked before a club or an athlete leaves the entry.
import type { Club } from "../core/index.ts";
import { fullName } from "../draft/names.ts";
import { currentClub, roster } from "./derive.ts";
import type { Action, SheetState } from "./state.ts";

type Dispatch = (action: Action) => void;

export function askRemoveClub(club: Club, desktop: boolean, dispatch: Dispatch): Action {
  const kept = desktop ? " Состав в разделе «Команда» сохранится." : "";
  return {
    type: "ask",
    prompt: {
      title: `Убрать «${club.name}» из заявки?`,
      body: `Из листа исчезнут все спортсмены команды и их старты.${kept}`,
      action: "Убрать",
      accept: () => dispatch({ type: "removeClub", clubId: club.id }),
    },
  };
}

/** Null unless the athlete is one of the current club's. */
export function askDeleteAthlete(state: SheetState, athleteId: string, dispatch: Dispatch): Action | null {
  const club = currentClub(state);
  const athletes = roster(state);
  const athlete = athletes.find((a) => a.id === athleteId);
  if (!club || !athlete) return null;
  const nextAthleteId = athletes.find((a) => a.id !== athleteId)?.id ?? "";
  return {
    type: "ask",
    prompt: {
      title: "Удалить спортсмена?",
      body: `${fullName(athlete)} исчезнет из состава вместе с заявленными дистанциями.`,
      action: "Удалить",
      accept: () => dispatch({ type: "deleteAthlete", clubId: club.id, athleteId, nextAthleteId }),
    },
  };
}
