// What a visit to the page costs, measured in headless Chromium from the
// local server (web/serve.mjs, which sends brotli as Chromium asks; the
// gzip -9 size of each file is given beside it). No limits enforced here.
// - first visit to run tarvgen: every byte the server sends until the
//   program's first screen, then until the service worker has kept every
//   file (its install fetches what the page did not load);
// - repeat visit: the same, at a reload once the service worker is there
//   (only the browser's check for a new sw.js should reach the server);
// - first screen: milliseconds from navigation to the program's first
//   screen parsed by xterm.js (performance.now() at that write), the
//   median of 9 fresh contexts, then with the CPU 4x slower (CDP
//   Emulation.setCPUThrottlingRate), then from the service worker;
// - idle: timer callbacks (setTimeout, setInterval, requestAnimationFrame,
//   counted by wrapping them in the page) in 5 seconds at the generator's
//   first prompt (2 seconds after it is shown), nothing blinking on it,
//   with and without reduce motion.
// Usage: node bench/web/visit_bench.mjs  (WEB_DIR, default build-web)
import { readFileSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { serve } from '../../web/serve.mjs';
import { launchChromium } from '../../web/tests/browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = resolve(root, process.env.WEB_DIR || 'build-web');
const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// Every response the server sends: its path, status and body bytes.
const server = await serve(site);
let sentLog = [];
server.on('request', (request, response) => {
  let bytes = 0;
  const write = response.write.bind(response);
  const end = response.end.bind(response);
  response.write = (chunk, ...rest) => ((bytes += chunk?.length ?? 0), write(chunk, ...rest));
  response.end = (chunk, ...rest) => {
    if (chunk && typeof chunk !== 'function') bytes += chunk.length;
    sentLog.push({ path: new URL(request.url, 'http://x').pathname, status: response.statusCode, bytes });
    return end(chunk, ...rest);
  };
});
const taken = () => {
  const log = sentLog;
  sentLog = [];
  return log;
};
const gzipOf = (path) => {
  try {
    return gzipSync(readFileSync(join(site, path.endsWith('/') ? `${path}index.html` : path)), { level: 9 }).length;
  } catch {
    return 0;
  }
};
function report(title, log) {
  const sum = (entries, size) => entries.reduce((total, entry) => total + size(entry), 0);
  const full = log.filter((entry) => entry.status === 200);
  console.log(
    `${title}: ${log.length} requests, ${kib(sum(log, (e) => e.bytes))} sent (brotli), ` +
      `${kib(sum(full, (e) => gzipOf(e.path)))} as gzip -9`,
  );
  for (const { path, status, bytes } of log) {
    const gz = status === 200 ? `${String(gzipOf(path)).padStart(7)} B gzip` : '';
    console.log(`  ${status} ${path.padEnd(24)} ${String(bytes).padStart(8)} B sent ${gz}`);
  }
}

const base = `http://127.0.0.1:${server.address().port}/`;
const browser = await launchChromium();
const firstScreen = (page) =>
  page
    .waitForFunction(() => window.tarvikPage?.firstScreenAt !== null && window.tarvikPage?.bridge.waitingForKeys())
    .then(() => page.evaluate(() => window.tarvikPage.firstScreenAt));
const keptOffline = (page) =>
  page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, { once: true }));
    }
  });

// One visit, then a repeat visit in the same context.
{
  const context = await browser.newContext();
  const page = await context.newPage();
  taken();
  await page.goto(`${base}?run=tarvgen`);
  await firstScreen(page);
  await keptOffline(page);
  // The page registers sw.js once it has all it needs: what comes after
  // is the worker's install.
  const visit = taken();
  const registered = visit.findIndex((entry) => entry.path === '/sw.js') + 1;
  report('first visit to run tarvgen: what the page loads', visit.slice(0, registered));
  report("  and the service worker's install, keeping every file", visit.slice(registered));
  await page.goto(`${base}?run=tarvgen`);
  await firstScreen(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  report('repeat visit, to the first screen of tarvgen', taken());
  // The browser checks for a new sw.js a little after the navigation.
  await new Promise((done) => setTimeout(done, 5000));
  report('  and in the 5 s after it', taken());
  await context.close();
}

// First screens: fresh contexts, plain and 4x slower; then reloads served
// by the service worker.
async function firstScreens(rate) {
  const times = [];
  for (let i = 0; i < 9; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    if (rate > 1) {
      const cdp = await context.newCDPSession(page);
      await cdp.send('Emulation.setCPUThrottlingRate', { rate });
    }
    await page.goto(`${base}?run=tarvgen`);
    times.push(await firstScreen(page));
    await context.close();
  }
  return times;
}
const shown = (times) => `median ${median(times).toFixed(0)} ms (${times.map((t) => t.toFixed(0)).join(', ')})`;
console.log(`first screen after navigation, 9 fresh contexts: ${shown(await firstScreens(1))}`);
console.log(`  with the CPU 4x slower: ${shown(await firstScreens(4))}`);
{
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(base);
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  await keptOffline(page);
  const times = [];
  for (let i = 0; i < 9; i++) {
    await page.goto(`${base}?run=tarvgen`);
    times.push(await firstScreen(page));
  }
  console.log(`  from the service worker, 9 visits: ${shown(times)}`);
  await context.close();
}

// Idle at the first prompt: each timer callback counted by what set it.
async function idleWakeups(reducedMotion) {
  const context = await browser.newContext({ reducedMotion });
  await context.addInitScript(() => {
    const counted = (window.wakeups = { setTimeout: 0, setInterval: 0, requestAnimationFrame: 0 });
    for (const name of Object.keys(counted)) {
      const original = window[name];
      window[name] = (callback, ...rest) =>
        original(
          typeof callback === 'function'
            ? (...given) => {
                counted[name]++;
                return callback(...given);
              }
            : callback,
          ...rest,
        );
    }
  });
  const page = await context.newPage();
  await page.goto(`${base}?run=tarvgen`);
  await firstScreen(page);
  // What the start leaves to settle (xterm.js's one-off timers for its
  // scroll bar and accessibility rows), then 5 s.
  await new Promise((done) => setTimeout(done, 2000));
  const before = await page.evaluate(() => ({ ...window.wakeups }));
  await new Promise((done) => setTimeout(done, 5000));
  const after = await page.evaluate(() => ({ ...window.wakeups }));
  await context.close();
  return Object.entries(after)
    .map(([name, count]) => `${name} ${count - before[name]}`)
    .join(', ');
}
console.log(`idle 5 s at the first prompt, timer callbacks: ${await idleWakeups('no-preference')}`);
console.log(`  with reduce motion: ${await idleWakeups('reduce')}`);

await browser.close();
server.close();
