// The update tests' HTTPS server, on 127.0.0.1 only: node server.mjs DIR.
// Serves what DIR/routes.json says for each path, re-read on every request:
//   { "/path": { "status": 200, "file": "name" | "body": "text", "chunked": true,
//                "hang": true (never answers), "stall": true (half the body, then nothing) } }
// Any other path is 404. Logs "path accept" lines to DIR/requests.log, prints its port,
// and ends by itself after two minutes or 200 requests.
import fs from "node:fs";
import https from "node:https";

const dir = process.argv[2];
let count = 0;
const server = https.createServer(
  { key: fs.readFileSync(`${dir}/server.key`), cert: fs.readFileSync(`${dir}/server.pem`) },
  (request, response) => {
    if (++count > 200) server.close();
    fs.appendFileSync(`${dir}/requests.log`, `${request.url} ${request.headers.accept ?? ""}\n`);
    const routes = JSON.parse(fs.readFileSync(`${dir}/routes.json`, "utf8"));
    const route = routes[request.url];
    if (!route) {
      response.writeHead(404, { "content-type": "text/plain" });
      response.end("not found");
      return;
    }
    if (route.hang) return;
    const body = route.file ? fs.readFileSync(`${dir}/${route.file}`) : Buffer.from(route.body ?? "");
    const headers = { "content-type": "application/octet-stream" };
    if (!route.chunked) headers["content-length"] = body.length;
    response.writeHead(route.status ?? 200, headers);
    if (route.stall) response.write(body.subarray(0, body.length >> 1));
    else response.end(body);
  },
);
server.listen(0, "127.0.0.1", () => console.log(server.address().port));
setTimeout(() => process.exit(0), 120_000).unref();
