import { ArrowLeft, X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, type ReactNode } from "react";

const focusable =
  'button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), a[href], [tabindex]:not([tabindex="-1"])';

export interface SidePanelProps {
  label: string;
  /** A confirmation is open over the panel: the panel lets go of the keyboard meanwhile. */
  suspended: boolean;
  onClose: () => void;
  children: ReactNode;
}

/**
 * The dialog at the right edge over a dimmed overlay. While it holds the keyboard the page behind it
 * does not scroll, Escape closes it and Tab stays inside; then the focus returns where it was.
 */
export function SidePanel({ label, suspended, onClose, children }: SidePanelProps) {
  const panel = useRef<HTMLDivElement>(null);
  const back = useRef<HTMLButtonElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  // Where the focus goes back to: the element outside the panel that had it last. Taken before the
  // contents move the focus in (they do so in their own effects, which run after this one).
  const remembered = useRef<HTMLElement | null>(null);
  const resumed = useRef(false);
  useLayoutEffect(() => {
    if (suspended) return;
    const active = document.activeElement;
    if (active instanceof HTMLElement && active !== document.body && !panel.current!.contains(active))
      remembered.current = active;
  }, [suspended]);

  useEffect(() => {
    if (suspended) {
      resumed.current = true;
      return;
    }
    const root = document.documentElement;
    const overflow = root.style.overflow;
    root.style.overflow = "hidden";
    // After a question over the panel the focus starts again at "К листу".
    if (resumed.current || !panel.current!.contains(document.activeElement)) back.current!.focus();
    resumed.current = false;

    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        close.current();
        return;
      }
      if (event.key !== "Tab") return;
      const items = [...panel.current!.querySelectorAll<HTMLElement>(focusable)].filter(
        (item) => item.getClientRects().length > 0,
      );
      const first = items[0];
      const last = items[items.length - 1];
      if (!first) return;
      if (event.shiftKey && (document.activeElement === first || !panel.current!.contains(document.activeElement))) {
        event.preventDefault();
        last.focus();
      } else if (
        !event.shiftKey &&
        (document.activeElement === last || !panel.current!.contains(document.activeElement))
      ) {
        event.preventDefault();
        first.focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      root.style.overflow = overflow;
      remembered.current?.focus();
    };
  }, [suspended]);

  return (
    <div
      className="sg-overlay"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div ref={panel} className="sg-panel" role="dialog" aria-modal="true" aria-label={label}>
        <div className="sg-panel-top">
          <button ref={back} type="button" className="kv-button kv-button-quiet" onClick={onClose}>
            <ArrowLeft size={16} aria-hidden="true" />К листу
          </button>
          <button type="button" className="kv-icon-button" aria-label="Закрыть панель" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="sg-panel-body">{children}</div>
      </div>
    </div>
  );
}
