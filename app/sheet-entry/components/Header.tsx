import { Download, FileUp, Printer, RotateCcw } from "lucide-react";
import { memo, useEffect, useRef, useState } from "react";
import type { PrintKind } from "../print.ts";

// No Windows package is built yet: the link leads to installing the web edition as an application.
export const installerPath = "/desktop/#windows";

export interface HeaderProps {
  /** Web edition outside team lessons. */
  showMark: boolean;
  /** Web edition outside practice mode, without a meet. */
  showInstaller: boolean;
  /** The meet's name, or null without a meet. */
  meetName: string | null;
  /** In practice mode: the file kind the export button names ("lef" or "lxf"). */
  practiceKind: string | null;
  busy: boolean;
  onOpen: () => void;
  onReset: () => void;
  onExport: () => void;
  /** Prints the chosen form; absent in practice mode. */
  onPrint?: (kind: PrintKind) => void;
}

export const Header = memo(function Header({
  showMark,
  showInstaller,
  meetName,
  practiceKind,
  busy,
  onOpen,
  onReset,
  onExport,
  onPrint,
}: HeaderProps) {
  return (
    <header className="sg-header">
      {showMark && <img className="sg-mark" src="/brand-mark.svg" alt="" width="30" height="30" />}
      <div className="sg-brand">
        <h1 className="sg-brand-name">Квилта</h1>
        <span className="sg-brand-caption">Редактор заявок</span>
      </div>
      {showInstaller && (
        <a className="sg-header-link" href={installerPath}>
          <Download size={16} aria-hidden="true" />
          <span className="sg-label">Скачать для Windows</span>
        </a>
      )}
      {meetName !== null && (
        <>
          <span className="sg-header-rule" aria-hidden="true" />
          <div className="sg-meet">
            <span className="sg-caption">Соревнование</span>
            <span className="sg-meet-name" title={meetName || undefined}>
              {meetName || "Без названия"}
            </span>
          </div>
          <div className="sg-header-actions">
            {practiceKind !== null ? (
              <button type="button" className="kv-button sg-reset" onClick={onReset}>
                <RotateCcw size={16} aria-hidden="true" />
                <span className="sg-label">Сбросить</span>
              </button>
            ) : (
              <button
                type="button"
                className="kv-button"
                aria-label={`${busy ? "Открываем…" : "Открыть файл"}: другое приглашение LENEX`}
                title="Заменить текущее соревнование другим приглашением"
                disabled={busy}
                onClick={onOpen}
              >
                <FileUp size={16} aria-hidden="true" />
                <span className="sg-label">{busy ? "Открываем…" : "Открыть файл"}</span>
              </button>
            )}
            {onPrint && <PrintChoice onPrint={onPrint} />}
            <button
              type="button"
              className="kv-button kv-button-primary sg-export"
              aria-label="Скачать заявку LENEX"
              onClick={onExport}
            >
              <Download size={16} aria-hidden="true" />
              <span className="sg-label">{practiceKind !== null ? `Скачать .${practiceKind}` : "Скачать"}</span>
            </button>
          </div>
        </>
      )}
    </header>
  );
});

const printForms: readonly (readonly [PrintKind, string])[] = [
  ["list", "Список заявки"],
  ["named", "Именная заявка"],
];

/** "Печать" and its one choice: the entry list or the named entry. */
function PrintChoice({ onPrint }: { onPrint: (kind: PrintKind) => void }) {
  const [open, setOpen] = useState(false);
  const box = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const away = (event: PointerEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", away);
    return () => document.removeEventListener("pointerdown", away);
  }, [open]);
  return (
    <div
      ref={box}
      className="sg-print-choice"
      onKeyDown={(event) => {
        if (event.key === "Escape" && open) {
          setOpen(false);
          box.current?.querySelector("button")?.focus();
        }
      }}
    >
      <button
        type="button"
        className="kv-button"
        aria-label="Печать"
        aria-expanded={open}
        title="Напечатать заявку команды"
        onClick={() => setOpen(!open)}
      >
        <Printer size={16} aria-hidden="true" />
        <span className="sg-label">Печать</span>
      </button>
      {open && (
        <div className="sg-print-forms" role="group" aria-label="Что напечатать">
          {printForms.map(([kind, label]) => (
            <button
              key={kind}
              type="button"
              onClick={() => {
                setOpen(false);
                onPrint(kind);
              }}
            >
              {label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
