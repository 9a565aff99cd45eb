/** A failure of the LENEX core; `message` is the core's Russian sentence, unchanged. */
export class LenexError extends Error {
  constructor(sentence: string) {
    super(sentence);
    this.name = "LenexError";
  }
}
