import { memo } from "react";
import { chooseDay, formatDate, type ViewChange } from "../programme.ts";
import "../entries.css";

export interface DayStripProps {
  days: readonly string[];
  day: string;
  onView: (change: ViewChange) => void;
}

/** One button per competition day, and "Все дни" when there are two or more. */
export const DayStrip = memo(function DayStrip({ days, day, onView }: DayStripProps) {
  return (
    <div className="sg-days" role="group" aria-label="День соревнований">
      {days.map((date, i) => (
        <button
          key={date}
          type="button"
          className="sg-day"
          aria-pressed={day === date}
          onClick={() => onView(chooseDay(date))}
        >
          <span className="sg-day-name">День {i + 1}</span>
          <span className="sg-day-date">{formatDate(date)}</span>
        </button>
      ))}
      {days.length >= 2 && (
        <button
          type="button"
          className="sg-day sg-all-days"
          aria-pressed={day === "all"}
          onClick={() => onView(chooseDay("all"))}
        >
          Все дни
        </button>
      )}
    </div>
  );
});
