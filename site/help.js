// The help pages' lesson block (steps switch the embedded editor) and the table of contents that
// follows the reader's scrolling.
(() => {
  const frame = document.querySelector(".example iframe");
  const expand = document.getElementById("expand");
  const group = document.querySelector(".steps");
  const steps = [...document.querySelectorAll(".steps [data-lesson]")];

  function show(key) {
    const step = steps.find((candidate) => candidate.dataset.lesson === key);
    if (!step) return;
    const address = "/?lesson=" + key;
    // A replacement, so the frame's history does not grow.
    if (expand.getAttribute("href") !== address) frame.contentWindow.location.replace(address);
    expand.setAttribute("href", address);
    group.dataset.tip = document.getElementById(step.getAttribute("aria-describedby")).textContent.trim();
    for (const candidate of steps) candidate.setAttribute("aria-pressed", String(candidate === step));
  }

  if (steps.length > 0) {
    for (const step of steps) step.addEventListener("click", () => show(step.dataset.lesson));
    for (const link of document.querySelectorAll("a[data-show]"))
      link.addEventListener("click", () => show(link.dataset.show));
    show(steps[0].dataset.lesson);
  }

  const contents = [...document.querySelectorAll(".toc a[href^='#']")];
  const sections = contents
    .filter((link) => link.getAttribute("href") !== "#top")
    .map((link) => ({ link, target: document.getElementById(link.getAttribute("href").slice(1)) }))
    .filter((section) => section.target);

  // A section near the end may never reach the top edge: the page cannot scroll that far. A link
  // followed to it stays marked while the page stands at its bottom with that section in view.
  let followed = null;
  let lastY = scrollY;
  for (const section of sections) section.link.addEventListener("click", () => (followed = section));

  function markSection() {
    let current = null;
    for (const section of sections) if (section.target.getBoundingClientRect().top <= 120) current = section.link;
    if (scrollY < lastY - 1) followed = null;
    lastY = scrollY;
    const atBottom = innerHeight + scrollY >= document.documentElement.scrollHeight - 2;
    if (followed && atBottom && followed.target.getBoundingClientRect().top < innerHeight) current = followed.link;
    for (const link of contents) {
      if (link === current) link.setAttribute("aria-current", "location");
      else link.removeAttribute("aria-current");
    }
  }

  markSection();
  addEventListener("scroll", markSection, { passive: true });
})();
