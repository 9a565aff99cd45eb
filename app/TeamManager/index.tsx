import { strokeName } from "../core/index.ts";
import "./team.css";

export function TeamSection() {
  return (
    <section className="tm-section" aria-label="Команда">
      <h2 className="tm-title">Команда</h2>
      <p className="tm-note">{strokeName("FREE")}</p>
    </section>
  );
}
