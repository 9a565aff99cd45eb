import type { Meet } from "../core/index.ts";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";

/** The question both editors ask before an opened invitation replaces a draft that holds clubs. */
export function replacementPrompt(opened: Meet, current: Meet, accept: () => void): ConfirmPrompt {
  return {
    title: `Открыть «${opened.name}»?`,
    body: `Новый файл заменит команды и заявки в листе «${current.name}». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать».`,
    action: "Заменить лист",
    accept,
  };
}
