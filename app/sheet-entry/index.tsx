import { strokeNames } from "../core/index.ts";
import "./sheet.css";

export function RootView() {
  return (
    <main className="sg-screen">
      <header className="sg-header">
        <img className="sg-mark" src="/brand-mark.svg" alt="" width="28" height="28" />
        <h1 className="sg-brand">Квилта</h1>
      </header>
      <p className="sg-note" data-testid="stroke-count">
        Стилей плавания: {strokeNames().length}
      </p>
    </main>
  );
}
