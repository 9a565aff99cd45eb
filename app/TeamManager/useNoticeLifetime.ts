import { useEffect } from "react";
import type { Action, TeamState } from "./state.ts";

const noticeLifetime = 3200;

/** Clears the notice text 3200 ms after it was last set; setting it again starts the time anew. */
export function useNoticeLifetime({ noticeText, noticeSetting }: TeamState, dispatch: (action: Action) => void): void {
  useEffect(() => {
    if (noticeText === "") return;
    const timer = setTimeout(() => dispatch({ type: "noticeExpired", setting: noticeSetting }), noticeLifetime);
    return () => clearTimeout(timer);
  }, [noticeText, noticeSetting, dispatch]);
}
