// Opens a real invitation through the core, as a File made in the page, and shows its event count.
import { loadCore, openLenexFile } from "../../../app/core";

const address = "/__fixtures/lenex/mytishchi-invite.lxf";

async function probe(): Promise<void> {
  await loadCore();
  const response = await fetch(address);
  const file = new File([await response.arrayBuffer()], "mytishchi-invite.lxf");
  const meet = await openLenexFile(file, "entries");
  document.getElementById("events")!.textContent = String(meet.events.length);
}

probe().catch((error: unknown) => {
  document.getElementById("failure")!.textContent =
    error instanceof Error ? `${error.name}: ${error.message}` : String(error);
});
