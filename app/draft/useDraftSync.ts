// Both editors' link to the stored draft: the page's draft stored after every commit, newer
// drafts of other pages taken as they are stored.
import { useEffect, useLayoutEffect, useRef } from "react";
import type { PreparedDraft } from "./store.ts";
import { channelName, DraftSync, type PageDraft, type SyncHooks } from "./sync.ts";

/** `prepared` null: nothing is stored (a lesson). */
export function useDraftSync(prepared: PreparedDraft | null, page: PageDraft, hooks: SyncHooks): void {
  const sync = useRef<DraftSync | null>(null);
  const latest = useRef({ page, hooks });
  latest.current = { page, hooks };

  useLayoutEffect(() => {
    if (!prepared) return;
    const { store, record } = prepared;
    if (!store) {
      latest.current.hooks.refused();
      return;
    }
    const channel = typeof BroadcastChannel === "undefined" ? null : new BroadcastChannel(channelName);
    const current = new DraftSync(
      store,
      latest.current.page,
      record,
      {
        adopt: (...args) => latest.current.hooks.adopt(...args),
        refused: () => latest.current.hooks.refused(),
      },
      channel,
    );
    sync.current = current;
    const check = () => document.visibilityState === "visible" && current.check();
    window.addEventListener("focus", check);
    document.addEventListener("visibilitychange", check);
    return () => {
      window.removeEventListener("focus", check);
      document.removeEventListener("visibilitychange", check);
      current.close();
      channel?.close();
      if (sync.current === current) sync.current = null;
    };
  }, [prepared]);

  // In the commit itself, so the change is on its way to the store before the next task.
  useLayoutEffect(() => {
    sync.current?.changed(page);
  }, [page.draft, page.isDemo, page.currentClubId, page.currentAthleteId]);

  // Without a store every change is refused, as a full store would.
  const first = useRef(true);
  useEffect(() => {
    if (first.current) {
      first.current = false;
      return;
    }
    if (prepared && !prepared.store) latest.current.hooks.refused();
  }, [prepared, page.draft, page.isDemo]);
}
