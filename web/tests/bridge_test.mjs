// The bridge between xterm.js and a program, and the store of drive C:, as
// the program's system calls (support/platform/web/host_library.js) use them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { TerminalBridge } from '../page/bridge.js';
import { FileStore, memoryBackend } from '../page/store.js';

const bytes = (text) => new TextEncoder().encode(text);
const text = (data) => new TextDecoder().decode(data);

test('keys typed in pieces reach the program whole and in order, whatever it reads at a time', () => {
  const bridge = new TerminalBridge();
  // Ctrl-Left split inside its sequence, then a two-byte character split.
  for (const piece of ['\x1b[1', ';5D', 'a', '\xe9'.slice(0, 1), 'b']) bridge.type(piece);
  const read = [];
  while (bridge.available() > 0) read.push(...bridge.take(3));
  assert.equal(text(Uint8Array.from(read)), '\x1b[1;5Da\xe9b');
  assert.equal(bridge.take(5).length, 0);
});

test('a waiting read is woken by the first piece, not by the second', () => {
  const bridge = new TerminalBridge();
  let woken = 0;
  bridge.whenInput(() => woken++, -1);
  assert.equal(bridge.waiting(), true);
  bridge.type('\x1b[');
  bridge.type('D');
  assert.equal(woken, 1);
  assert.equal(bridge.waiting(), false);
  assert.equal(text(bridge.take(16)), '\x1b[D');
});

test('a wait with a time ends when its time is up, and keys waiting answer at once', async () => {
  const bridge = new TerminalBridge();
  const timedOut = await new Promise((resolve) => {
    const started = Date.now();
    bridge.whenInput(() => resolve(Date.now() - started), 20);
  });
  assert.ok(timedOut >= 15, `woke after ${timedOut} ms`);
  assert.equal(bridge.waiting(), false);
  bridge.type('x');
  let at_once = false;
  bridge.whenInput(() => (at_once = true), 1000);
  assert.equal(at_once, true);
});

test('a full key buffer keeps what fits, rings the bell and takes keys again once read', () => {
  let bells = 0;
  const bridge = new TerminalBridge({ capacity: 8, bell: () => bells++ });
  assert.equal(bridge.type('abcdef'), 6);
  assert.equal(bridge.type('ghijk'), 2);
  assert.equal(bells, 1);
  assert.equal(text(bridge.take(5)), 'abcde');
  // The ring buffer wraps: what is kept after a read is still in order.
  assert.equal(bridge.type('lmnopq'), 5);
  assert.equal(text(bridge.take(100)), 'fghlmnop');
  assert.equal(bells, 2);
});

test('discarded keys are gone; keys typed after are read', () => {
  const bridge = new TerminalBridge();
  bridge.type('typed ahead');
  bridge.discardInput();
  assert.equal(bridge.available(), 0);
  bridge.type('z');
  assert.equal(text(bridge.take(4)), 'z');
});

// Tabs of one page: a channel that reaches every other tab, as
// BroadcastChannel does, and no Web Locks (one test at a time holds none).
function tabs() {
  const listeners = [];
  return () => {
    let own = null;
    return {
      post: (message) => listeners.filter((l) => l !== own).forEach((l) => l(structuredClone(message))),
      listen: (listener) => listeners.push((own = listener)),
    };
  };
}
const noLocks = { take: async () => ({ release() {} }), tryTake: async () => ({ release() {} }) };

test("a file one tab keeps is in the other tab's list at once, and its bytes are the store's", async () => {
  const backend = memoryBackend();
  const channel = tabs();
  const examples = async () => [['tvk.txt', bytes('C:\\*.TVK\r\n')]];
  const first = new FileStore(backend, examples, { locks: noLocks, channel: channel() });
  const second = new FileStore(backend, examples, { locks: noLocks, channel: channel() });
  await first.load();
  await second.load();
  const heard = [];
  second.onChange((list) => heard.push(list));
  await first.keep('NEW.TVK', bytes('print 1\r\n'));
  assert.deepEqual(heard.at(-1), [
    { name: 'NEW.TVK', size: 9 },
    { name: 'tvk.txt', size: 10 },
  ]);
  assert.equal(text(await second.bytes('NEW.TVK')), 'print 1\r\n');
  // A newer write replaces what the second tab read: it reads again.
  await first.keep('NEW.TVK', bytes('print 1\r\nprint 2\r\n'));
  assert.equal(text(await second.bytes('NEW.TVK')), 'print 1\r\nprint 2\r\n');
  // An upload under another case of a name replaces that file in both.
  await second.upload('TVK.TXT', bytes('C:\\LIB\r\n'), 'tvk.txt');
  assert.deepEqual(
    first.list().map((f) => f.name),
    ['NEW.TVK', 'TVK.TXT'],
  );
  assert.deepEqual([...backend.saved.files.keys()].sort(), ['NEW.TVK', 'TVK.TXT']);
});

test('a write the store refuses leaves the list and the store as they were', async () => {
  const backend = memoryBackend();
  const store = new FileStore(backend, async () => [], { locks: noLocks, channel: tabs()() });
  await store.load();
  await store.keep('A.TXT', bytes('one\r\n'));
  backend.write = async () => {
    throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
  };
  await assert.rejects(store.keep('A.TXT', bytes('one\r\ntwo\r\n')), /quota/);
  await assert.rejects(store.upload('B.TXT', bytes('x')), /quota/);
  assert.deepEqual(store.list(), [{ name: 'A.TXT', size: 5 }]);
  assert.equal(text(await store.bytes('A.TXT')), 'one\r\n');
});

test('the examples come once; Forget all brings them back and every tab hears it', async () => {
  const backend = memoryBackend();
  const channel = tabs();
  let given = 0;
  const examples = async () => (given++, [['HELLO.TVK', bytes('cls\r\n')]]);
  const first = new FileStore(backend, examples, { locks: noLocks, channel: channel() });
  await first.load();
  await first.keep('HELLO.BAS', bytes("'header\r\n"));
  const second = new FileStore(backend, examples, { locks: noLocks, channel: channel() });
  await second.load();
  assert.equal(given, 1);
  assert.equal(text(await second.bytes('HELLO.BAS')), "'header\r\n");
  const heard = new Promise((resolve) => second.onChange(resolve));
  await first.forgetAll();
  assert.deepEqual(await heard, [{ name: 'HELLO.TVK', size: 5 }]);
  assert.equal(given, 2);
});

test('a tab that missed the news (asleep) reads the list again when it is shown', async () => {
  const backend = memoryBackend();
  const asleep = { post() {}, listen() {} };
  const first = new FileStore(backend, async () => [], { locks: noLocks, channel: tabs()() });
  const second = new FileStore(backend, async () => [], { locks: noLocks, channel: asleep });
  await first.load();
  await second.load();
  await first.keep('A.TXT', bytes('one\r\n'));
  assert.deepEqual(second.list(), []);
  await second.resync();
  assert.deepEqual(second.list(), [{ name: 'A.TXT', size: 5 }]);
  assert.equal(text(await second.bytes('A.TXT')), 'one\r\n');
});
