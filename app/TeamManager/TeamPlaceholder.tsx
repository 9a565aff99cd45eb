// What the sheet shows on a team page while the team section is not there yet: the loading
// placeholder, or the failure block when loading failed. Part of the sheet's own code.
import type { TeamPage } from "./state.ts";
import "./hosting.css";

export function TeamLoading({ section }: { section: TeamPage }) {
  return (
    <main className="tm-loading" aria-busy="true" aria-label={`Загрузка раздела ${section}`}>
      <h1 className="tm-loading-title">{section === "pick" ? "Кого добавить в заявку?" : section}</h1>
      <div className="tm-loading-rows" aria-hidden="true">
        {[0, 1, 2, 3, 4].map((row) => (
          <div key={row} className="tm-loading-row">
            <span />
            <span />
            <span />
          </div>
        ))}
      </div>
    </main>
  );
}

export function TeamLoadFailed({ onRetry }: { onRetry: () => void }) {
  return (
    <main className="tm-failed-page">
      <div className="tm-failed" role="alert">
        <h1 className="tm-loading-title">Не удалось загрузить команду</h1>
        <button type="button" className="tm-failed-retry" onClick={onRetry}>
          Попробовать снова
        </button>
      </div>
    </main>
  );
}
