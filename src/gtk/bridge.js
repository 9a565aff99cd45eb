(() => {
  const channel = window.webkit.messageHandlers.kvilta;
  const parcels = "/.kvilta/bytes/";
  const isBytes = (value) => Object.prototype.toString.call(value) === "[object Uint8Array]";
  const longText = 65536;
  // Bytes and long texts do not cross the message channel: each goes to the host as a
  // parcel of its own (a text as UTF-8), and the JSON text holds {"$bytes": index} or
  // {"$text": index} in its place.
  const send = async (command, args) => {
    const bytes = [];
    const json = JSON.stringify(args === undefined ? {} : args, (key, value) => {
      if (isBytes(value)) return { $bytes: bytes.push(value) - 1 };
      if (typeof value === "string" && value.length >= longText)
        return { $text: bytes.push(new TextEncoder().encode(value)) - 1 };
      return value;
    });
    const tokens = await Promise.all(
      bytes.map(async (body) => {
        const response = await fetch(parcels, { method: "POST", body, cache: "no-store" });
        if (!response.ok) throw new Error("Квилта не приняла данные вызова.");
        return response.text();
      }),
    );
    return channel.postMessage({ command: String(command), args: json, bytes: tokens });
  };
  // An answer with bytes names the parcels that hold them.
  const receive = async (reply) => {
    const [text, ...tokens] = typeof reply === "string" ? [reply] : reply;
    const bytes = await Promise.all(
      tokens.map(async (token) => {
        const response = await fetch(parcels + token, { cache: "no-store" });
        if (!response.ok) throw new Error("Квилта не передала данные ответа.");
        return new Uint8Array(await response.arrayBuffer());
      }),
    );
    return JSON.parse(text, (key, value) =>
      value !== null && typeof value === "object" && typeof value.$bytes === "number" && Object.keys(value).length === 1
        ? bytes[value.$bytes]
        : value,
    );
  };
  const invoke = (command, args, options) =>
    send(command, args)
      .then(receive)
      .then(
        (answer) => {
          if ("error" in answer) throw { text: answer.error };
          return answer.ok;
        },
        (error) => {
          throw { text: String(error && error.message ? error.message : error) };
        },
      )
      .catch((failure) => {
        throw failure.text;
      });
  Object.defineProperty(window, "__KVILTA_HOST__", { value: true });
  Object.defineProperty(window, "__kviltaInvoke", { value: invoke });
})();
