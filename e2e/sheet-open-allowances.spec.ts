import { expect, test } from "@playwright/test";
import { chooseFile, exportButton, notice } from "./fixtures/sheet.ts";

// An invitation as some meet programs write it: session dates with a time of day, and the coach's
// own club carried over from an earlier start list with a result status on one entry.
const invitation = `<?xml version="1.0" encoding="UTF-8"?>
<LENEX version="3.0"><MEETS><MEET name="Кубок Мытищ" city="Мытищи" course="SCM">
<AGEDATE type="YEAR" value="2026-12-19"/>
<SESSIONS>
<SESSION number="1" date="2026-12-19T00:00:00"><EVENTS>
<EVENT eventid="1" number="1" gender="F"><SWIMSTYLE distance="50" stroke="FREE"/></EVENT>
</EVENTS></SESSION>
<SESSION number="2" date="2026-12-20T10:00:00+03:00"><EVENTS>
<EVENT eventid="2" number="2" gender="F"><SWIMSTYLE distance="50" stroke="SURFACE"/></EVENT>
</EVENTS></SESSION>
</SESSIONS>
<CLUBS><CLUB clubid="7" name="Дельфин"><ATHLETES>
<ATHLETE athleteid="5" firstname="Анна" lastname="Иванова" birthdate="2014-05-06" gender="F">
<ENTRIES><ENTRY eventid="1" entrytime="00:00:35.10" status="DNS"/></ENTRIES>
</ATHLETE>
</ATHLETES></CLUB></CLUBS>
</MEET></MEETS></LENEX>`;

test("an invitation with dated sessions opens, says what was read with allowances, and the status read is mended before export", async ({
  page,
}) => {
  await page.goto("/");
  await chooseFile(page, { name: "invite.lef", mimeType: "application/xml", buffer: Buffer.from(invitation) });
  await expect(notice(page)).toHaveText(
    "Приглашение загружено: 2 дистанции. Прочитано с поправками: 2 даты со временем суток, 1 заявка со статусом DNS.",
  );

  // The writer refuses the status; the notice leads to the entry, whose drop-down shows it as read.
  await exportButton(page).click();
  await expect(notice(page)).toContainText(
    "Статус DNS заявки Иванова Анна на дистанцию № 1 · 50 м вольный стиль — это итог заплыва, а не статус заявки: выберите другой статус.",
  );
  await notice(page).getByRole("button", { name: "Открыть заявку" }).click();
  const status = page.getByRole("combobox", { name: /^Статус Иванова Анна 50 м/ }).first();
  await expect(status).toHaveValue("DNS");
  await expect(status.locator("option:checked")).toHaveText("DNS · из файла");
  await status.selectOption("normal");
  await expect(status).toHaveValue("normal");
});

test("the classic editor opens the same invitation, says what was read with allowances and shows the status read", async ({
  page,
}) => {
  await page.goto("/?legacy=1&e2e");
  const chooser = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Загрузить Lenex" }).click();
  await (await chooser).setFiles({ name: "invite.lef", mimeType: "application/xml", buffer: Buffer.from(invitation) });
  await expect(notice(page)).toHaveText(
    "Lenex загружен: 2 дистанции. Прочитано с поправками: 2 даты со временем суток, 1 заявка со статусом DNS.",
  );
  await page
    .getByRole("navigation", { name: "Порядок работы" })
    .getByRole("button", { name: /Спортсмены/ })
    .click();
  await page.getByRole("button", { name: /^Иванова Анна \d/ }).click();
  const status = page
    .getByRole("region", { name: "Заявки спортсмена" })
    .getByRole("combobox", { name: "Статус заявки 50 м — Вольный стиль" });
  await expect(status).toHaveValue("DNS");
  await expect(status.locator("option:checked")).toHaveText("DNS · из файла");
  await status.selectOption("WDR");
  await expect(status).toHaveValue("WDR");
});
