import type { Meet } from "../core/index.ts";
import type { ConfirmPrompt } from "../ui/ConfirmDialog.tsx";

/**
 * The question both editors ask before an opened invitation replaces a draft that holds clubs,
 * naming the editor's own buttons: the sheet's «Скачать», the classic editor's «Скачать заявку».
 */
export function replacementPrompt(
  opened: Meet,
  current: Meet,
  accept: () => void,
  editor: "sheet" | "classic" = "sheet",
): ConfirmPrompt {
  const title = `Открыть «${opened.name}»?`;
  if (editor === "classic") {
    return {
      title,
      body: `Новый файл заменит команды и заявки соревнования «${current.name}». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать заявку».`,
      action: "Заменить заявку",
      accept,
    };
  }
  return {
    title,
    body: `Новый файл заменит команды и заявки в листе «${current.name}». Чтобы сохранить заявку, нажмите «Отмена», затем «Скачать».`,
    action: "Заменить лист",
    accept,
  };
}
