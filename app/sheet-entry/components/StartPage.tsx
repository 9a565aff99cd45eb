import { ArrowRight, FileUp } from "lucide-react";
import type { DragEvent } from "react";

export interface StartPageProps {
  desktop: boolean;
  busy: boolean;
  dragOver: boolean;
  onChoose: () => void;
  onDragOver: (over: boolean) => void;
  onDropFile: (file: File | undefined) => void;
}

const carriesFiles = (event: DragEvent) => event.dataTransfer.types.includes("Files");

/** Shown while there is no meet: the panel that opens a file, also by a drop. */
export function StartPage({ desktop, busy, dragOver, onChoose, onDragOver, onDropFile }: StartPageProps) {
  return (
    <section className="sg-start" aria-label="Начало работы">
      <div
        className={`sg-start-panel${dragOver ? " sg-drag-over" : ""}`}
        onDragOver={(event) => {
          if (!carriesFiles(event)) return;
          event.preventDefault();
          event.dataTransfer.dropEffect = "copy";
          if (!dragOver) onDragOver(true);
        }}
        onDragLeave={(event) => {
          if (!event.currentTarget.contains(event.relatedTarget as Node | null)) onDragOver(false);
        }}
        onDrop={(event) => {
          event.preventDefault();
          onDragOver(false);
          onDropFile(event.dataTransfer.files[0]);
        }}
      >
        {!desktop && <FileUp className="sg-start-symbol" size={40} strokeWidth={1.5} aria-hidden="true" />}
        <h2 className="sg-start-title">{desktop ? "Откройте файл LENEX" : "Начните с приглашения"}</h2>
        <p className="sg-start-text">
          {desktop
            ? "Приглашение откроется в заявочном листе. Если в файле есть результаты, вы сможете выбрать, чьи старты сохранить."
            : "Готовите заявку на соревнования по плаванию? Откройте приглашение LENEX — программа и дистанции появятся автоматически. Затем добавьте команду и спортсменов."}
        </p>
        <button
          type="button"
          className="kv-button kv-button-primary sg-start-button"
          disabled={busy}
          onClick={onChoose}
        >
          <FileUp size={18} aria-hidden="true" />
          {desktop ? (busy ? "Читаем файл…" : "Выбрать файл") : busy ? "Загрузка…" : "Открыть приглашение"}
          {!desktop && <ArrowRight size={18} aria-hidden="true" />}
        </button>
        <p className={`sg-start-hint${desktop ? "" : " sg-wide-only"}`}>
          {desktop ? "Или перетащите сюда .lxf, .lef или .xml" : "или перетащите файл сюда"}
        </p>
        {!desktop && (
          <>
            <p className="sg-start-formats">LENEX · .lxf / .lef / .xml</p>
            <nav className="sg-start-help" aria-label="Справка по заявкам">
              <a href="/guide/">Как подготовить заявку</a>
              <a href="/formats/">Что такое LXF и LEF</a>
              <a href="/desktop/">Возможности для тренера</a>
            </nav>
          </>
        )}
      </div>
    </section>
  );
}
