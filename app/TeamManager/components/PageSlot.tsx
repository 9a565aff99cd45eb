import type { ReactNode } from "react";

export interface PageSlotProps {
  /** The page's kind, for its later contents and for tests. */
  kind: string;
  heading?: string;
  /** A line under the heading. */
  line?: string;
  children?: ReactNode;
}

/** One page of the section: its head and its body. */
export function PageSlot({ kind, heading, line, children }: PageSlotProps) {
  return (
    <div className="tm-page" data-page={kind}>
      {heading !== undefined && (
        <header className="tm-page-head">
          <h1 className="tm-title">{heading}</h1>
          {line && <p className="tm-line">{line}</p>}
        </header>
      )}
      <div className="tm-page-body">{children}</div>
    </div>
  );
}
