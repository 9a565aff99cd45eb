import { useId, useLayoutEffect, useRef } from "react";

export interface ConfirmPrompt {
  title: string;
  body: string;
  /** Label of the confirming button. */
  action: string;
  accept: () => void;
}

/**
 * A modal question. "Отмена" and Escape only close it; the action button closes it and then runs
 * `accept`. The focus comes back to where it was when the question goes away.
 */
export function ConfirmDialog({ prompt, close }: { prompt: ConfirmPrompt; close: () => void }) {
  const dialog = useRef<HTMLDialogElement>(null);
  const cancel = useRef<HTMLButtonElement>(null);
  const heading = useId();
  // Set once the question is being taken away, so that the dialog's own close is not taken for a cancel.
  const leaving = useRef(false);

  useLayoutEffect(() => {
    const element = dialog.current!;
    const before = document.activeElement as HTMLElement | null;
    element.showModal();
    cancel.current!.focus();
    return () => {
      leaving.current = true;
      element.close();
      before?.focus();
    };
  }, []);

  return (
    <dialog
      ref={dialog}
      className="kv-confirm"
      aria-labelledby={heading}
      onCancel={(event) => {
        event.preventDefault();
        close();
      }}
      onClose={() => {
        // The browser may close a modal dialog on Escape without a cancel event.
        if (!leaving.current) close();
      }}
    >
      <h2 id={heading} className="kv-confirm-title">
        {prompt.title}
      </h2>
      <p className="kv-confirm-body">{prompt.body}</p>
      <div className="kv-confirm-buttons">
        <button ref={cancel} type="button" className="kv-button" onClick={close}>
          Отмена
        </button>
        <button
          type="button"
          className="kv-button kv-button-danger"
          onClick={() => {
            close();
            prompt.accept();
          }}
        >
          {prompt.action}
        </button>
      </div>
    </dialog>
  );
}
