import { memo } from "react";
import { installerPath } from "./Header.tsx";

export const publisherUrl = "https://kvilta.ru/";

export const Footer = memo(function Footer({ showLinks }: { showLinks: boolean }) {
  return (
    <footer className="sg-footer">
      {showLinks && (
        <nav className="sg-footer-links" aria-label="Справка">
          <a href="/guide/">Инструкция</a>
          <a href="/?legacy=1">Классический редактор</a>
          <a href={installerPath}>Для Windows</a>
        </nav>
      )}
      <p className="sg-credit">
        Разработано{" "}
        <a
          href={publisherUrl}
          target="_blank"
          rel="noopener"
          aria-label="Morvel — сайт разработчика, откроется в новой вкладке"
        >
          Morvel
        </a>
      </p>
    </footer>
  );
});
