// The web build's size and speed, measured (no limits enforced here):
// - page weight: every file of build-web/ (all the page can load: both
//   programs, their glue, xterm.js, the page), each gzip-compressed (-9);
// - first screen: milliseconds from navigation to the program's first
//   screen parsed by xterm.js, in headless Chromium from the local server
//   (performance.now() at that write, whose origin is the navigation);
// - key round trip: a key handed to xterm.js as typed (term.input) to the
//   program's echo parsed by xterm.js, the median of many keys;
// - Enter to the next prompt: a generator command ("cls", one line
//   appended to its output file: open, lock, write, close, stored)
//   handed to xterm.js with its Enter, to the program waiting for keys
//   again with its prompt parsed by xterm.js; the median of many, with
//   C: nearly empty and with a 50 MB file beside (BENCH_BIG_MB);
// - another tab's list: from the start of a file's write in one tab (the
//   write included) to its row in the list of a second tab of the same
//   browser (the wall clock of both).
// Usage: node bench/web/page_bench.mjs  (WEB_DIR, default build-web)
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { join, relative, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';
import { launchChromium } from '../../web/tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = resolve(root, process.env.WEB_DIR || 'build-web');

function filesOf(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesOf(path) : [path];
  });
}

let raw = 0;
let compressed = 0;
for (const file of filesOf(site)) {
  const bytes = readFileSync(file);
  const gz = gzipSync(bytes, { level: 9 }).length;
  raw += bytes.length;
  compressed += gz;
  console.log(
    `  ${relative(site, file).padEnd(22)} ${String(bytes.length).padStart(8)} B  ${String(gz).padStart(7)} B gzip`,
  );
}
console.log(`page weight: ${(compressed / 1024).toFixed(1)} KiB gzip (${(raw / 1024).toFixed(1)} KiB raw)`);

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const server = await serve(site);
const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
const firstScreens = [];
for (let i = 0; i < 7; i++) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`${base}?run=tarvgen`);
  await page.waitForFunction(
    () => window.tarvikPage?.firstScreenAt !== null && window.tarvikPage?.bridge.waitingForKeys(),
  );
  firstScreens.push(await page.evaluate(() => window.tarvikPage.firstScreenAt));
  if (i < 6) await context.close();
  else {
    // The key round trip, at the file name prompt: each key is echoed.
    const trips = await page.evaluate(async () => {
      const { term, bridge } = window.tarvikPage;
      const idle = () =>
        new Promise((done) => {
          const look = () => (bridge.waitingForKeys() ? done() : setTimeout(look, 0));
          look();
        });
      const times = [];
      for (let k = 0; k < 60; k++) {
        await idle();
        // Done when the echo is on the screen: the cursor one cell on (or back).
        const column = term.buffer.active.cursorX + (k % 2 === 0 ? 1 : -1);
        const parsed = new Promise((done) => {
          const listener = term.onWriteParsed(() => {
            if (term.buffer.active.cursorX !== column) return;
            listener.dispose();
            done(performance.now());
          });
        });
        const typed = performance.now();
        term.input(k % 2 === 0 ? 'a' : '\x7f', true); // a key, then Backspace
        times.push((await parsed) - typed);
      }
      return times;
    });
    console.log(
      `key round trip: median ${median(trips).toFixed(2)} ms over ${trips.length} keys (max ${Math.max(...trips).toFixed(2)} ms)`,
    );
    await context.close();
  }
}
console.log(
  `first screen after navigation: median ${median(firstScreens).toFixed(0)} ms of ${firstScreens.length} fresh loads (${firstScreens.map((t) => t.toFixed(0)).join(', ')})`,
);

// Enter to the next prompt, in a fresh context whose C: holds `big`
// bytes in one more file (0: only the examples).
async function enterToPrompt(big) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  await page.evaluate(async (size) => {
    if (size > 0) await window.tarvikPage.store.keep('BIG.DAT', new Uint8Array(size).fill(65));
  }, big);
  await page.getByRole('button', { name: /^Run/ }).click();
  await page.waitForFunction(() => window.tarvikPage.running !== null && window.tarvikPage.bridge.waitingForKeys());
  const times = await page.evaluate(async () => {
    const { term, bridge } = window.tarvikPage;
    // The program waiting for keys again: its next wait without a time.
    const waitsAgain = () =>
      new Promise((done) => {
        const own = bridge.whenInput;
        bridge.whenInput = function (callback, timeout) {
          own.call(this, callback, timeout);
          if (timeout < 0 && bridge.waitingForKeys()) {
            bridge.whenInput = own;
            done();
          }
        };
      });
    const drawn = () => new Promise((done) => term.write('', done));
    const enter = async (line) => {
      const waiting = waitsAgain();
      const typed = performance.now();
      term.input(`${line}\r`, true);
      await waiting;
      await drawn();
      return performance.now() - typed;
    };
    await enter('bench.bas');
    const times = [];
    for (let i = 0; i < 100; i++) times.push(await enter('cls'));
    return times;
  });
  await context.close();
  return times;
}
const bigMegabytes = Number(process.env.BENCH_BIG_MB || 50);
const nearlyEmpty = median(await enterToPrompt(0));
const withBig = median(await enterToPrompt(bigMegabytes * 1000 * 1000));
console.log(
  `Enter to the next prompt: median ${nearlyEmpty.toFixed(1)} ms with C: nearly empty, ${withBig.toFixed(1)} ms with a ${bigMegabytes} MB file on C: (${(withBig / nearlyEmpty).toFixed(2)}x), 100 commands each`,
);

// Another tab's list following a write, the median of 20 writes.
{
  const context = await browser.newContext();
  const [writer, reader] = [await context.newPage(), await context.newPage()];
  for (const tab of [writer, reader]) {
    await tab.goto(base);
    await tab.waitForFunction(() => window.tarvikPage?.ready === true);
  }
  const lags = [];
  for (let i = 0; i < 20; i++) {
    const name = `LAG${i}.TXT`;
    const shown = reader.evaluate(
      (wanted) =>
        new Promise((done) => {
          const body = document.querySelector('#files tbody');
          const look = () => {
            if (![...body.rows].some((row) => row.cells[0].textContent === wanted)) return false;
            done(performance.timeOrigin + performance.now());
            return true;
          };
          if (!look())
            new MutationObserver((_, observer) => look() && observer.disconnect()).observe(body, { childList: true });
        }),
      name,
    );
    const kept = await writer.evaluate(async (wanted) => {
      const started = performance.timeOrigin + performance.now();
      await window.tarvikPage.store.keep(wanted, new Uint8Array([120]));
      return started;
    }, name);
    lags.push((await shown) - kept);
  }
  console.log(
    `another tab's list: median ${median(lags).toFixed(1)} ms from the start of the write (max ${Math.max(...lags).toFixed(1)} ms) over ${lags.length} writes`,
  );
  await context.close();
}
await browser.close();
server.close();
