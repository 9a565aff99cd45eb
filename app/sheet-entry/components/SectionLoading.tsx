/** Stands for a team page until its code and data have arrived. */
export function SectionLoading({ section }: { section: string }) {
  return (
    <section className="sg-loading" aria-busy="true" aria-label={`Загрузка раздела ${section}`}>
      <h1 className="sg-loading-title">{section === "pick" ? "Кого добавить в заявку?" : section}</h1>
      <div aria-hidden="true">
        {[0, 1, 2, 3, 4].map((row) => (
          <div key={row} className="sg-loading-row">
            <span />
            <span />
            <span />
          </div>
        ))}
      </div>
    </section>
  );
}
