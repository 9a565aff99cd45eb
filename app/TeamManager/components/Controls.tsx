// Controls the section's pages share: the load button, the club select, the athlete search, links
// and the delete icon.
import { ArrowLeft, Trash2, Upload } from "lucide-react";
import { useRef, type ReactNode } from "react";
import type { Athlete } from "../../core/index.ts";
import { fullName } from "../../draft/names.ts";
import type { TeamDatabase } from "../store.ts";

export interface LoadButtonProps {
  busy: boolean;
  label: "Загрузить состав" | "Загрузить результаты";
  onFile: (file: File) => void;
}

/** Opens a chooser of LENEX files; the chooser is emptied after each choice, so the same file can come again. */
export function LoadButton({ busy, label, onFile }: LoadButtonProps) {
  return (
    <FileButton
      label={busy ? "Подождите…" : label}
      accept=".lef,.lxf,.xml"
      chooserName="Файл LENEX"
      icon={<Upload size={16} aria-hidden="true" />}
      primary
      onFile={onFile}
    />
  );
}

/** A button that opens a file chooser; the chooser is emptied after each choice. */
export function FileButton({
  label,
  accept,
  chooserName,
  icon,
  primary = false,
  onFile,
}: {
  label: string;
  accept: string;
  /** The chooser's accessible name. */
  chooserName: string;
  icon: ReactNode;
  primary?: boolean;
  onFile: (file: File) => void;
}) {
  const chooser = useRef<HTMLInputElement>(null);
  return (
    <>
      <button
        type="button"
        className={primary ? "tm-button tm-button--primary" : "tm-button"}
        onClick={() => chooser.current?.click()}
      >
        {icon}
        {label}
      </button>
      <input
        ref={chooser}
        type="file"
        hidden
        accept={accept}
        aria-label={chooserName}
        onChange={(event) => {
          const file = event.currentTarget.files?.[0];
          event.currentTarget.value = "";
          if (file) onFile(file);
        }}
      />
    </>
  );
}

export function ClubSelect({
  database,
  value,
  first,
  onChange,
}: {
  database: TeamDatabase;
  value: string | null;
  first: string;
  onChange: (clubId: string | null) => void;
}) {
  return (
    <select
      className="tm-select"
      aria-label="Клуб"
      value={value ?? ""}
      onChange={(event) => onChange(event.target.value || null)}
    >
      <option value="">{first}</option>
      {database.clubs.map((club) => (
        <option key={club.id} value={club.id}>
          {`${club.name} ${club.city ?? ""} (${club.athletes.length})`}
        </option>
      ))}
    </select>
  );
}

export function SearchField({
  value,
  onChange,
  label = "Поиск спортсмена",
  placeholder = "Фамилия или имя",
}: {
  value: string;
  onChange: (text: string) => void;
  label?: string;
  placeholder?: string;
}) {
  return (
    <input
      type="search"
      className="tm-search"
      aria-label={label}
      placeholder={placeholder}
      value={value}
      onChange={(event) => onChange(event.target.value)}
    />
  );
}

export function BackLink({ children, onClick }: { children: ReactNode; onClick: () => void }) {
  return (
    <button type="button" className="tm-link tm-back" onClick={onClick}>
      <ArrowLeft size={16} aria-hidden="true" />
      {children}
    </button>
  );
}

export function AthleteLink({ athlete, onOpen }: { athlete: Athlete; onOpen: (athleteId: string) => void }) {
  return (
    <button type="button" className="tm-link tm-athlete-link" onClick={() => onOpen(athlete.id)}>
      {fullName(athlete)}
    </button>
  );
}

export function DeleteIcon({ name, onClick }: { name: string; onClick: () => void }) {
  return (
    <button type="button" className="tm-link tm-icon" title={name} aria-label={name} onClick={onClick}>
      <Trash2 size={17} aria-hidden="true" />
    </button>
  );
}

/** A page's head: its heading, a line under it, and what stands beside them. */
export function PageHead({ heading, line, children }: { heading: string; line?: ReactNode; children?: ReactNode }) {
  return (
    <header className="tm-page-head">
      <h1 className="tm-title">{heading}</h1>
      {children && <div className="tm-head-tools">{children}</div>}
      {line && <p className="tm-line">{line}</p>}
    </header>
  );
}

/** A table's column headings; `actions` adds a last column named for assistive technology only. */
export function TableHead({ columns, actions = true }: { columns: readonly (string | false)[]; actions?: boolean }) {
  return (
    <thead>
      <tr>
        {columns
          .filter((column) => column !== false)
          .map((column) => (
            <th key={column} scope="col">
              {column}
            </th>
          ))}
        {actions && (
          <th scope="col">
            <span className="tm-hidden">Действия</span>
          </th>
        )}
      </tr>
    </thead>
  );
}
