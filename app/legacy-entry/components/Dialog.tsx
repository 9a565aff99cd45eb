import { X } from "lucide-react";
import { useId, useLayoutEffect, useRef, type ReactNode } from "react";

const focusable =
  'button:not(:disabled), input:not(:disabled), select:not(:disabled), textarea:not(:disabled), a[href], [tabindex]:not([tabindex="-1"])';

/**
 * The modal frame of every classic dialog: Escape and the backdrop close it, Tab stays inside,
 * the page behind does not scroll, and the focus returns to where it was.
 */
export function Dialog({
  title,
  description,
  onClose,
  children,
}: {
  title: string;
  description?: string;
  onClose: () => void;
  children: ReactNode;
}) {
  const surface = useRef<HTMLDivElement>(null);
  const heading = useId();
  const lead = useId();
  const close = useRef(onClose);
  close.current = onClose;

  useLayoutEffect(() => {
    const before = document.activeElement as HTMLElement | null;
    const overflow = document.body.style.overflow;
    document.body.style.overflow = "hidden";
    const root = surface.current!;
    const first =
      root.querySelector<HTMLElement>("[data-autofocus]") ?? root.querySelector<HTMLElement>("input, select");
    first?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        close.current();
      } else if (event.key === "Tab") {
        const items = [...root.querySelectorAll<HTMLElement>(focusable)];
        if (items.length === 0) return;
        const at = items.indexOf(document.activeElement as HTMLElement);
        const next = event.shiftKey ? (at <= 0 ? items.length - 1 : at - 1) : at === items.length - 1 ? 0 : at + 1;
        event.preventDefault();
        items[next].focus();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("keydown", onKey);
      document.body.style.overflow = overflow;
      before?.focus();
    };
  }, []);

  return (
    <div
      className="le-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        ref={surface}
        className="le-dialog le-dialog-wide"
        role="dialog"
        aria-modal="true"
        aria-labelledby={heading}
        aria-describedby={description ? lead : undefined}
      >
        <div className="le-dialog-head">
          <div>
            <h2 id={heading} className="le-dialog-title">
              {title}
            </h2>
            {description && (
              <p id={lead} className="le-dialog-lead">
                {description}
              </p>
            )}
          </div>
          <button type="button" className="kv-icon-button" aria-label="Закрыть" onClick={onClose}>
            <X size={18} aria-hidden="true" />
          </button>
        </div>
        <div className="le-dialog-body">{children}</div>
      </div>
    </div>
  );
}
