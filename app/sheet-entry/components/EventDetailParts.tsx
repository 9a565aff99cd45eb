import { ChevronLeft, ChevronRight } from "lucide-react";
import "../entries.css";

export interface StepButtonProps {
  label: string;
  direction: "previous" | "next";
  /** The id to step to; the button is disabled without one. */
  target: string | undefined;
  onStep: (id: string) => void;
}

// Icons made once: an unchanged element is not rendered again.
const icons = {
  previous: <ChevronLeft size={18} aria-hidden="true" />,
  next: <ChevronRight size={18} aria-hidden="true" />,
};

/** A chevron button stepping to a neighbouring event or athlete. */
export function StepButton({ label, direction, target, onStep }: StepButtonProps) {
  return (
    <button
      type="button"
      className="sg-icon-button"
      aria-label={label}
      title={label}
      disabled={target === undefined}
      onClick={() => target !== undefined && onStep(target)}
    >
      {icons[direction]}
    </button>
  );
}

export interface EmptyStateProps {
  message: string;
  label: string;
  onClick: () => void;
  className?: string;
}

/** A message and the one button that gets out of it. */
export function EmptyState({ message, label, onClick, className }: EmptyStateProps) {
  return (
    <div className={`sg-empty ${className ?? ""}`}>
      <p>{message}</p>
      <button type="button" className="sg-secondary" onClick={onClick}>
        {label}
      </button>
    </div>
  );
}
