import { CircleAlert, ClipboardCheck, X } from "lucide-react";

export interface NoticeMessage {
  message: string;
  error: boolean;
}

/** The outcome of the last action, bottom right: errors as alerts, others announced politely. */
export function Notice({ notice, onClose }: { notice: NoticeMessage; onClose: () => void }) {
  const Icon = notice.error ? CircleAlert : ClipboardCheck;
  return (
    <div className={notice.error ? "kv-notice kv-notice-error" : "kv-notice"} role={notice.error ? "alert" : "status"}>
      <Icon className="kv-notice-icon" size={18} aria-hidden="true" />
      <p className="kv-notice-text">{notice.message}</p>
      <button type="button" className="kv-icon-button kv-notice-close" aria-label="Закрыть уведомление" onClick={onClose}>
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
