// One draft in step across the pages of an origin. A page stores each committed change in the
// commit itself, or, while a write is on its way, together with the changes after it as soon as
// that write has landed; each write names the revision it is based on, and the store refuses a
// write over a newer revision. The page then reads the newer record, applies its own changes that
// were not stored again onto it, and stores the result; a change whose record is gone there is
// dropped and named. Pages tell each other of every stored revision over a broadcast channel and
// take a newer record at once.
import type { Meet } from "../core/index.ts";
import { fullName } from "./names.ts";
import { applyEdits, diffDrafts, ownMembersDiffer, type DraftEdit } from "./edits.ts";
import {
  meetPart,
  newSourceId,
  type DraftRecord,
  type DraftStore,
  type StoredMeet,
  type StoredSource,
} from "./store.ts";

export const channelName = "marlindesk-draft";
export const storeRefusedText = "Черновик не сохранился. Скачайте заявку до закрытия окна.";

/** What a page stores of its state. */
export interface PageDraft {
  draft: Meet;
  isDemo: boolean;
  currentClubId: string;
  currentAthleteId: string;
}

export interface SyncHooks {
  /** A newer stored draft, with this page's unstored changes made on it; `notice` names the dropped ones. */
  adopt: (draft: Meet, isDemo: boolean, notice?: string) => void;
  /** The store refused a write. */
  refused: () => void;
}

/** The part of a channel the sync uses. */
export interface Channel {
  postMessage(message: unknown): void;
  onmessage: ((event: MessageEvent) => void) | null;
  close(): void;
}

interface Write {
  revision: number;
  /** What this write changes, made again onto a newer record when the store refuses it. */
  edits: DraftEdit[];
}

export class DraftSync {
  /** The revision last known stored: read, or written by this page. */
  private stored: number;
  /** The write on its way to the store; one at a time, so a burst of changes never queues up. */
  private inFlight: Write | null = null;
  /** Edits made while a write was on its way, stored together once it has landed. */
  private waiting: DraftEdit[] | null = null;
  /** Edits not stored, to be applied onto a newer record or carried by the next write. */
  private unstored: DraftEdit[] = [];
  private resolving = false;
  private recheck = false;
  private closed = false;
  private last: PageDraft;
  private source: StoredSource | null;
  /** The rest of the meet as last stored, and the draft it was taken from. */
  private meet: { part: StoredMeet; of: Meet } | null;

  constructor(
    private readonly store: DraftStore,
    first: PageDraft,
    record: DraftRecord | null,
    private readonly hooks: SyncHooks,
    private readonly channel: Channel | null,
  ) {
    this.stored = record?.revision ?? 0;
    this.last = first;
    const text = record?.data.sourceXml;
    this.source = record?.sourceId && text !== undefined ? { id: record.sourceId, text } : null;
    this.meet = record?.meetId ? { part: meetPart(record.data, record.meetId), of: record.data } : null;
    if (channel) channel.onmessage = (event) => this.heard(event.data);
    // What the page starts from is stored too: it may differ from the record (a discarded demo).
    this.issue([]);
  }

  /** After every commit of the page's state: stores it when it changed. */
  changed(page: PageDraft): void {
    const last = this.last;
    if (
      page.draft === last.draft &&
      page.isDemo === last.isDemo &&
      page.currentClubId === last.currentClubId &&
      page.currentAthleteId === last.currentAthleteId
    )
      return;
    const edits = page.draft === last.draft ? [] : diffDrafts(last.draft, page.draft).forward;
    this.last = page;
    if (this.resolving) {
      this.unstored.push(...edits);
      this.waiting ??= [];
    } else if (this.inFlight) (this.waiting ??= []).push(...edits);
    else this.issue(edits);
  }

  /** Looks for a newer record: on a message from another page, on focus. */
  check(): void {
    if (this.closed) return;
    if (this.inFlight || this.resolving) {
      this.recheck = true;
      return;
    }
    const stored = this.stored;
    this.store.read(this.known()).then(
      (record) => {
        const untouched = this.stored === stored && !this.inFlight && !this.resolving;
        if (!this.closed && untouched && record && record.revision > this.stored) this.take(record, []);
      },
      () => undefined,
    );
  }

  close(): void {
    this.closed = true;
    if (this.channel) this.channel.onmessage = null;
  }

  private heard(message: unknown) {
    const revision = (message as { revision?: unknown } | null)?.revision;
    if (typeof revision === "number" && revision > this.stored) this.check();
  }

  private known() {
    return { source: this.source, meet: this.meet?.part };
  }

  /** The rest of the meet, when it changed since it was last stored. */
  private meetChange(draft: Meet): StoredMeet | undefined {
    const was = this.meet?.of;
    if (was && !ownMembersDiffer(was, draft, ["clubs", "sourceXml"])) {
      this.meet = { part: this.meet!.part, of: draft };
      return undefined;
    }
    const part = meetPart(draft, newSourceId());
    this.meet = { part, of: draft };
    return part;
  }

  private sourceChange(draft: Meet): StoredSource | null | undefined {
    const text = draft.sourceXml;
    if (text === undefined) return this.source ? null : undefined;
    if (this.source?.text === text) return undefined;
    return { id: newSourceId(), text };
  }

  private issue(edits: DraftEdit[]) {
    if (this.closed) return;
    const page = this.last;
    const source = this.sourceChange(page.draft);
    if (source !== undefined) this.source = source;
    const meet = this.meetChange(page.draft);
    const record: DraftRecord = {
      revision: this.stored,
      data: page.draft,
      isDemo: page.isDemo,
      currentClubId: page.currentClubId,
      currentAthleteId: page.currentAthleteId,
      meetId: this.meet!.part.id,
      ...(this.source && { sourceId: this.source.id }),
    };
    const write: Write = { revision: this.stored + 1, edits: [...this.unstored, ...edits] };
    this.unstored = [];
    this.inFlight = write;
    this.store.write(record, this.stored, { source, meet }).then(
      (outcome) => this.settled(write, outcome === "stored", false),
      () => this.settled(write, false, true),
    );
  }

  private settled(write: Write, stored: boolean, refused: boolean) {
    this.inFlight = null;
    const waiting = this.waiting;
    this.waiting = null;
    if (this.closed) return;
    if (stored) {
      this.stored = write.revision;
      this.channel?.postMessage({ revision: write.revision });
      if (waiting) this.issue(waiting);
      else if (this.recheck) {
        this.recheck = false;
        this.check();
      }
      return;
    }
    if (refused) this.hooks.refused();
    // What this write carried may not be stored: the next one writes the parts again.
    this.meet = null;
    this.source = null;
    this.unstored = [...write.edits, ...(waiting ?? [])];
    void this.resolve();
  }

  /**
   * After a write that did not land: when another page stored a newer record, this page's
   * changes are made on it and stored; otherwise the store itself refused, and the next change
   * stores the page again, carrying these edits in case that write meets a newer record.
   */
  private async resolve() {
    this.resolving = true;
    let record: DraftRecord | null = null;
    try {
      record = await this.store.read(this.known());
    } catch {
      // Unreadable: taken as unchanged.
    }
    this.resolving = false;
    const changedMeanwhile = this.waiting !== null;
    this.waiting = null;
    if (this.closed) return;
    if (record && record.revision !== this.stored) this.take(record, this.unstored);
    else if (changedMeanwhile) this.issue([]);
  }

  private take(record: DraftRecord, edits: DraftEdit[]) {
    const known = this.last.draft;
    const { meet, dropped } = applyEdits(record.data, edits);
    this.unstored = [];
    this.stored = record.revision;
    const text = record.data.sourceXml;
    this.source = record.sourceId && text !== undefined ? { id: record.sourceId, text } : null;
    this.meet = record.meetId ? { part: meetPart(record.data, record.meetId), of: record.data } : null;
    this.last = { ...this.last, draft: meet, isDemo: record.isDemo };
    this.hooks.adopt(meet, record.isDemo, dropped.length > 0 ? droppedText(dropped, known, record.data) : undefined);
    if (edits.length > 0) this.issue(edits.filter((edit) => !dropped.includes(edit)));
  }
}

/** One sentence naming what was dropped and why, by the names this page knew. */
export function droppedText(dropped: readonly DraftEdit[], known: Meet, newer: Meet): string {
  const gone: string[] = [];
  const lost: string[] = [];
  const add = (list: string[], text: string) => void (!list.includes(text) && list.push(text));
  for (const edit of dropped) {
    if (edit.kind === "meet") continue;
    const club = known.clubs.find((c) => c.id === edit.clubId);
    const clubName = `«${club?.name ?? edit.clubId}»`;
    const clubGone = !newer.clubs.some((c) => c.id === edit.clubId);
    if (clubGone) add(gone, `команду ${clubName}`);
    if (edit.kind === "club") {
      add(lost, `данные команды ${clubName}`);
      continue;
    }
    if (edit.kind === "relay") {
      add(lost, `эстафетная команда ${edit.number}`);
      continue;
    }
    const athlete = club?.athletes.find((a) => a.id === edit.athleteId);
    const name = `«${athlete ? fullName(athlete) : edit.athleteId}»`;
    if (!clubGone) add(gone, `спортсмена ${name}`);
    if (edit.kind === "athlete") {
      add(lost, `данные спортсмена ${name}`);
      continue;
    }
    const event = known.events.find((e) => e.id === edit.eventId);
    add(lost, `старт ${name}${event ? ` на № ${event.number} · ${event.name}` : ""}`);
  }
  const what = gone.length > 0 ? gone.join(" и ") : "эти данные";
  return `В другом окне удалили ${what}, поэтому не сохранено: ${lost.join(", ")}.`;
}
