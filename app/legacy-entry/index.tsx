import "./legacy.css";

export function RootView() {
  return (
    <main className="le-shell">
      <h1 className="le-brand">Квилта</h1>
      <p className="le-note">Классический редактор</p>
    </main>
  );
}
