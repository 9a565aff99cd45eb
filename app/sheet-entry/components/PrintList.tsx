import type { ReactNode } from "react";
import { createPortal } from "react-dom";
import type { PrintSheet } from "../print.ts";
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
            <span> · {athlete.birthYear} г.р.</span>
          </h2>
          <PrintTable last="Норматив">
            {athlete.lines.map((line) => (
              <tr key={line.eventId}>
                <td>{line.number}</td>
                <td>{line.race}</td>
                <td className="sg-print-time">{line.time}</td>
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
                <td>{relay.race}</td>
                <td className="sg-print-time">{relay.time}</td>
                <td>
                  {relay.team}
                  <small> · {relay.swimmers}</small>
                </td>
              </tr>
            ))}
          </PrintTable>
        </section>
      )}
    </article>,
    document.body,
  );
}

/** A table of races: number, race, time, and the column named `last`. */
function PrintTable({ last, children }: { last: string; children: ReactNode }) {
  return (
    <table>
      <thead>
        <tr>
          <th>№</th>
          <th>Дистанция</th>
          <th>Время</th>
          <th>{last}</th>
        </tr>
      </thead>
      <tbody>{children}</tbody>
    </table>
  );
}
