// The terminal bridge between xterm.js and a running program: the keys
// typed wait here as bytes until the program reads them, a program that
// waits for keys is woken by the first byte (or by its time running out),
// and the program's output goes to the screen. The program's side of it is
// support/platform/web/host_library.js.

// As many bytes as the program may have unread: a paste or a held key
// beyond it is refused with the bell, like the PC's full key buffer.
export const KEY_BUFFER_BYTES = 4096;

export class TerminalBridge {
  // `write` shows the program's output; `size()` is the terminal's
  // { columns, rows } (null: it cannot tell). `drive` is the running
  // program's drive C: (drive.js), which its file calls use.
  constructor({ write = () => {}, bell = () => {}, size = () => null, capacity = KEY_BUFFER_BYTES } = {}) {
    this.writeScreen = write;
    this.windowSize = size;
    this.drive = null;
    // Set by the page: blinking cells are shown steadily (the program asks).
    this.reduceMotion = false;
    this.bell = bell;
    this.capacity = capacity;
    this.keys = new Uint8Array(capacity);
    this.start = 0;
    this.count = 0;
    this.waiters = [];
    this.encoder = new TextEncoder();
  }

  // Typed text (xterm.js gives a string; a key's sequence may come in more
  // than one piece) or bytes. Returns how many bytes were kept.
  type(input) {
    const bytes = typeof input === 'string' ? this.encoder.encode(input) : input;
    const kept = Math.min(bytes.length, this.capacity - this.count);
    for (let i = 0; i < kept; i++) {
      this.keys[(this.start + this.count + i) % this.capacity] = bytes[i];
    }
    this.count += kept;
    if (kept < bytes.length) this.bell();
    if (kept > 0) this.wake();
    return kept;
  }

  available() {
    return this.count;
  }

  // Up to `max` waiting bytes, oldest first.
  take(max) {
    const length = Math.min(max, this.count);
    const out = new Uint8Array(length);
    for (let i = 0; i < length; i++) out[i] = this.keys[(this.start + i) % this.capacity];
    this.start = (this.start + length) % this.capacity;
    this.count -= length;
    return out;
  }

  discardInput() {
    this.start = 0;
    this.count = 0;
  }

  // Calls `callback` once: at once if keys wait, else when the next byte is
  // typed or after `timeout` milliseconds (a negative timeout: no limit).
  // `idle`: the time is only the program's display's (its blink's turn).
  whenInput(callback, timeout, idle = false) {
    if (this.count > 0) {
      callback();
      return;
    }
    const waiter = { callback, timer: null, idle };
    if (timeout >= 0) {
      waiter.timer = setTimeout(() => {
        this.waiters = this.waiters.filter((w) => w !== waiter);
        callback();
      }, timeout);
    }
    this.waiters.push(waiter);
  }

  // Whether the program is waiting for keys now.
  waiting() {
    return this.waiters.length > 0;
  }

  // Whether the program waits for keys with no time limit but its
  // display's: it has done all it can with what was typed (the tests and
  // benchmarks wait for this).
  waitingForKeys() {
    return this.count === 0 && this.waiters.some((w) => w.timer === null || w.idle);
  }

  wake() {
    const woken = this.waiters;
    this.waiters = [];
    for (const waiter of woken) {
      if (waiter.timer !== null) clearTimeout(waiter.timer);
      waiter.callback();
    }
  }

  write(bytes) {
    this.writeScreen(bytes);
  }
}
