import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import type { NamedEntry, PrintSheet } from "../print.ts";
import "../print.css";

/** The entry list as printed; shown on paper only, outside the screen's own tree. */
export function PrintList({ sheet }: { sheet: PrintSheet }) {
  return createPortal(
    <article className="sg-print">
      <header className="sg-print-head">
        <h1>{sheet.club}</h1>
        <p>
          Заявка на соревнования «{sheet.meet || "Без названия"}»{sheet.facts && ` · ${sheet.facts}`}
        </p>
      </header>
      {sheet.athletes.length === 0 && sheet.relays.length === 0 && <p>Нет заявленных дистанций.</p>}
      {sheet.athletes.map((athlete, i) => (
        <section key={athlete.id} className="sg-print-athlete">
          <h2>
            {i + 1}. {athlete.name}
            <span>
              {" "}
              · {athlete.birthYear} г.р. · {athlete.gender}
              {athlete.rank && ` · ${athlete.rank}`}
            </span>
          </h2>
          <PrintTable last="Норматив">
            {athlete.lines.map((line) => (
              <tr key={line.eventId}>
                <td>{line.number}</td>
                <td>
                  {line.race}
                  <small className="sg-print-sub">{line.groups}</small>
                </td>
                <td>{line.session}</td>
                <td className="sg-print-time">{line.time}</td>
                <td>{line.status}</td>
                <td>
                  {line.note?.met || "—"}
                  {line.note?.warnings.map((warning) => (
                    <small key={warning}> · {warning}</small>
                  ))}
                </td>
              </tr>
            ))}
          </PrintTable>
        </section>
      ))}
      {sheet.relays.length > 0 && (
        <section className="sg-print-athlete">
          <h2>Эстафеты</h2>
          <PrintTable last="Команда">
            {sheet.relays.map((relay) => (
              <tr key={relay.key}>
                <td>{relay.number}</td>
                <td>
                  {relay.race}
                  <small className="sg-print-sub">{relay.groups}</small>
                </td>
                <td>{relay.session}</td>
                <td className="sg-print-time">{relay.time}</td>
                <td>{relay.status}</td>
                <td>
                  {relay.team}
                  <small> · {relay.swimmers}</small>
                </td>
              </tr>
            ))}
          </PrintTable>
        </section>
      )}
      <p className="sg-print-totals">{sheet.totals}</p>
    </article>,
    document.body,
  );
}

/** A table of races: number, race, session and date, time, status, and the column named `last`. */
function PrintTable({ last, children }: { last: string; children: ReactNode }) {
  return (
    <table className="sg-print-races">
      <thead>
        <tr>
          <th>№</th>
          <th>Дистанция</th>
          <th>Сессия, дата</th>
          <th>Время</th>
          <th>Статус</th>
          <th>{last}</th>
        </tr>
      </thead>
      <tbody>{children}</tbody>
    </table>
  );
}

const blank = <span className="sg-print-blank" aria-hidden="true" />;

/** «Именная заявка»: the registration form with the doctor's column and the signatures under it. */
export function PrintNamed({ entry }: { entry: NamedEntry }) {
  return createPortal(
    <article className="sg-print sg-print-named">
      <header className="sg-print-named-head">
        <h1>Именная заявка</h1>
        <p>
          на участие в соревнованиях «{entry.meet}»{entry.dates && `, ${entry.dates}`}
          {entry.place && `, ${entry.place}`}
        </p>
        <p>
          от команды <strong>{entry.club}</strong>
        </p>
      </header>
      <table className="sg-print-named-table">
        <thead>
          <tr>
            <th>№</th>
            <th>Фамилия и имя</th>
            <th>Год рождения</th>
            <th>Разряд</th>
            <th>Дистанции</th>
            <th>Допуск врача</th>
          </tr>
        </thead>
        <tbody>
          {entry.rows.map((row, i) => (
            <tr key={row.id}>
              <td>{i + 1}</td>
              <td>{row.name}</td>
              <td>{row.birthYear}</td>
              <td>{row.rank}</td>
              <td>
                {row.races.map((race) => (
                  <span key={race} className="sg-print-race">
                    {race}
                  </span>
                ))}
              </td>
              <td />
            </tr>
          ))}
        </tbody>
      </table>
      <div className="sg-print-signs">
        <p>Допущено {blank} человек</p>
        <p>
          Врач {blank} / <span className="sg-print-hint">ФИО</span>
        </p>
        <p>
          Представитель команды {blank} / <span className="sg-print-hint">ФИО, телефон</span>
        </p>
        <p>
          Руководитель организации {blank} / <span className="sg-print-hint">ФИО</span>
          <span className="sg-print-seal">М.П.</span>
        </p>
      </div>
    </article>,
    document.body,
  );
}
