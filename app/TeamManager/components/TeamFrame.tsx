import { X } from "lucide-react";
import type { ReactNode } from "react";
import type { NoticeView } from "../derive.ts";

export interface TeamFrameProps {
  errorText: string;
  notice: NoticeView | null;
  onUndo: () => void;
  onDismiss: () => void;
  children: ReactNode;
}

/** What stands above every view of the section: the error line and the notice. */
export function TeamFrame({ errorText, notice, onUndo, onDismiss, children }: TeamFrameProps) {
  return (
    <>
      {errorText && (
        <p className="tm-error" role="alert">
          {errorText}
        </p>
      )}
      {notice && (
        <div className="tm-notice" role="status">
          <span>{notice.text}</span>
          {notice.undoable && (
            <>
              <button type="button" className="tm-notice-link" onClick={onUndo}>
                Вернуть
              </button>
              <button type="button" className="tm-notice-link" aria-label="Закрыть" onClick={onDismiss}>
                <X size={16} aria-hidden="true" />
              </button>
            </>
          )}
        </div>
      )}
      {children}
    </>
  );
}
