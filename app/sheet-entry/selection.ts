// The current club of a draft: read by the sheet's state and by its derived views.
import type { Club, Meet } from "../core/index.ts";

/** The draft and the choice of club, as the sheet's state holds them. */
export interface ClubSelection {
  draft: Meet;
  currentClubId: string;
}

/** The club named by `currentClubId`, else the first club; undefined without clubs. */
export function currentClub(state: ClubSelection): Club | undefined {
  const { clubs } = state.draft;
  return clubs.find((club) => club.id === state.currentClubId) ?? clubs[0];
}
