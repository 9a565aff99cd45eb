import type { Scope, ViewChange } from "../programme.ts";
import "../entries.css";

export interface ToolbarSwitchProps<T extends string> {
  label: string;
  options: readonly (readonly [T, string])[];
  value: T;
  onChoose: (value: T) => void;
  className?: string;
}

/** A group of buttons of which the current one is pressed. */
export function ToolbarSwitch<T extends string>({ label, options, value, onChoose, className }: ToolbarSwitchProps<T>) {
  return (
    <div className={`sg-switch ${className ?? ""}`} role="group" aria-label={label}>
      {options.map(([option, text]) => (
        <button key={option} type="button" aria-pressed={value === option} onClick={() => onChoose(option)}>
          {text}
        </button>
      ))}
    </div>
  );
}

const scopes: readonly (readonly [Scope, string])[] = [
  ["available", "Доступные"],
  ["entered", "Заявлены"],
  ["all", "Все"],
];

/** The one scope of both modes. */
export function ToolbarScopeSwitch({ scope, onView }: { scope: Scope; onView: (change: ViewChange) => void }) {
  return (
    <ToolbarSwitch
      label="Показывать дистанции"
      options={scopes}
      value={scope}
      onChoose={(value) => onView({ scope: value })}
      className="sg-scope"
    />
  );
}
