import { memo } from "react";
import type { TimeNote } from "../draft/standards.ts";
import "./StandardMark.css";

export interface StandardMarkProps {
  /** Named by the time field's aria-describedby. */
  id?: string;
  note: TimeNote | null;
}

/** The standard a time meets, the gap to the next one up and the warnings, beside the time. */
export const StandardMark = memo(function StandardMark({ id, note }: StandardMarkProps) {
  if (!note) return null;
  return (
    <span id={id} className="kv-mark">
      {note.met && <span className="kv-mark-met">{note.met}</span>}
      {note.next && <span className="kv-mark-next">{note.next}</span>}
      {note.warnings.map((warning) => (
        <span key={warning} className="kv-mark-warning">
          {warning}
        </span>
      ))}
    </span>
  );
});
