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

// A memory file system with the calls the store uses (emscripten's FS).
function memoryFs() {
  const files = new Map();
  return {
    files,
    mkdir() {},
    writeFile: (path, data) => files.set(path, Uint8Array.from(data)),
    readFile: (path) => files.get(path),
    readdir: (folder) => [
      '.',
      '..',
      ...[...files.keys()].filter((p) => p.startsWith(folder + '/')).map((p) => p.slice(folder.length + 1)),
    ],
    stat: () => ({ mode: 0o100644 }),
    isFile: () => true,
  };
}

test('an upload during a key wait reaches the store and the program, and does not wake the wait', async () => {
  const backend = memoryBackend();
  const store = new FileStore(backend, async () => [['tvk.txt', bytes('C:\\*.TVK\r\n')]]);
  await store.load();
  const fs = memoryFs();
  store.copyInto(fs, '/C');
  const bridge = new TerminalBridge();
  let woken = false;
  bridge.whenInput(() => (woken = true), -1);

  await store.upload('C:\\fakepath\\MYLIB.TVK', bytes('print 1\r\n'));
  assert.equal(woken, false);
  assert.equal(text(fs.readFile('/C/MYLIB.TVK')), 'print 1\r\n');
  assert.equal(text(backend.saved.files.get('MYLIB.TVK')), 'print 1\r\n');
  assert.deepEqual(
    store.list().map((f) => f.name),
    ['MYLIB.TVK', 'tvk.txt'],
  );
});

test('what the program closed is committed; what it removed is forgotten; the examples come once', async () => {
  const backend = memoryBackend();
  let given = 0;
  const store = new FileStore(backend, async () => (given++, [['HELLO.TVK', bytes('cls\r\n')]]));
  await store.load();
  const fs = memoryFs();
  store.copyInto(fs, '/C');
  fs.writeFile('/C/HELLO.BAS', bytes("'header\r\n"));
  fs.files.delete('/C/HELLO.TVK');
  await store.closedByProgram();
  assert.deepEqual([...backend.saved.files.keys()], ['HELLO.BAS']);

  const reloaded = new FileStore(backend, async () => (given++, []));
  await reloaded.load();
  assert.equal(given, 1);
  assert.equal(text(reloaded.bytes('HELLO.BAS')), "'header\r\n");

  await reloaded.forgetAll();
  assert.deepEqual(reloaded.list(), []);
  assert.equal(given, 2);
});
