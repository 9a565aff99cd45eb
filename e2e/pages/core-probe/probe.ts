// Opens the invitation given by ?file= through the core and shows its event count.
import { loadCore, openLenexFile } from "../../../app/core";

const address = new URLSearchParams(location.search).get("file") ?? "/__fixtures/lenex/mytishchi-invite.lxf";

async function probe(): Promise<void> {
  await loadCore();
  const response = await fetch(address);
  const name = address.slice(address.lastIndexOf("/") + 1);
  const file = new File([await response.arrayBuffer()], name);
  const meet = await openLenexFile(file, "entries");
  document.getElementById("events")!.textContent = String(meet.events.length);
}

probe().catch((error: unknown) => {
  document.getElementById("failure")!.textContent = error instanceof Error ? `${error.name}: ${error.message}` : String(error);
});
