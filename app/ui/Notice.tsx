import { CircleAlert, ClipboardCheck, X } from "lucide-react";

export interface NoticeMessage {
  message: string;
  error: boolean;
}

export interface NoticeAction {
  label: string;
  run: () => void;
}

/** The outcome of the last action, bottom right: errors as alerts, others announced politely. */
export function Notice({
  notice,
  onClose,
  action,
}: {
  notice: NoticeMessage;
  onClose: () => void;
  action?: NoticeAction;
}) {
  const Icon = notice.error ? CircleAlert : ClipboardCheck;
  return (
    <div className={notice.error ? "kv-notice kv-notice-error" : "kv-notice"} role={notice.error ? "alert" : "status"}>
      <Icon className="kv-notice-icon" size={18} aria-hidden="true" />
      <p className="kv-notice-text">{notice.message}</p>
      {action && (
        <button type="button" className="kv-notice-action" onClick={action.run}>
          {action.label}
        </button>
      )}
      <button
        type="button"
        className="kv-icon-button kv-notice-close"
        aria-label="Закрыть уведомление"
        onClick={onClose}
      >
        <X size={16} aria-hidden="true" />
      </button>
    </div>
  );
}
