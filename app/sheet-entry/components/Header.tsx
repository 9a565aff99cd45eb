import { Download, FileUp, Printer, RotateCcw } from "lucide-react";
import { memo } from "react";

export const installerPath = "/downloads/Kvilta-Setup.exe";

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
  /** Prints the entry list; absent in practice mode. */
  onPrint?: () => void;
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
        <a className="sg-header-link" href={installerPath} download>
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
            {onPrint && (
              <button
                type="button"
                className="kv-button"
                aria-label="Печать"
                title="Напечатать заявку команды"
                onClick={onPrint}
              >
                <Printer size={16} aria-hidden="true" />
                <span className="sg-label">Печать</span>
              </button>
            )}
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
