(() => {
  const channel = window.webkit.messageHandlers.kvilta;
  const invoke = (command, args, options) =>
    channel.postMessage({ command: String(command), args: JSON.stringify(args === undefined ? {} : args) }).then(
      (text) => {
        const answer = JSON.parse(text);
        if ('error' in answer) throw answer.error;
        return answer.ok;
      },
      (error) => {
        throw String(error && error.message ? error.message : error);
      },
    );
  Object.defineProperty(window, '__KVILTA_HOST__', { value: true });
  Object.defineProperty(window, '__kviltaInvoke', { value: invoke });
})();
