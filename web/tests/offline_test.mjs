// The page offline and installable, in headless Chromium: the service
// worker's copy after one visit, a new build taking its place, the
// manifest and its icons, the Content-Security-Policy.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { serve } from '../serve.mjs';
import { pageSession, root, run, screen, settle, site, typeLines } from './harness.mjs';

const session = pageSession();

const buildOf = (folder) => /^const BUILD = "([0-9a-f]+)";/.exec(readFileSync(join(folder, 'sw.js'), 'utf8'))[1];

// A page whose Content-Security-Policy reports are kept in window.refused.
async function newPage(context) {
  await context.addInitScript(() => {
    window.refused = [];
    document.addEventListener('securitypolicyviolation', (event) =>
      window.refused.push(`${event.violatedDirective} ${event.blockedURI}`),
    );
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  return page;
}
const ready = (page) => page.waitForFunction(() => window.tarvikPage?.ready === true);
// Once this page is in the hands of the service worker, every file kept
// (the worker is active only once its install has kept them all).
const keptOffline = (page) =>
  page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) => navigator.serviceWorker.addEventListener('controllerchange', done, { once: true }));
    }
  });

async function runs(page, program, lines) {
  await run(page, program);
  await typeLines(page, lines);
  return screen(page);
}

test('after one visit the page reloads and runs both programs offline, every file from the service worker', async () => {
  const context = await session.browser.newContext();
  const page = await newPage(context);
  await page.goto(session.base);
  await ready(page);
  await keptOffline(page);
  assert.deepEqual(await page.evaluate(() => caches.keys()), [`tarvik-${buildOf(site)}`]);

  await context.setOffline(true);
  const answers = [];
  page.on('response', (response) => answers.push([response.url(), response.fromServiceWorker()]));
  await page.reload();
  await ready(page);
  await runs(page, 'tarvgen', ['off.bas', 'cls', 'system']);
  assert.equal(await page.evaluate(() => window.tarvikPage.lastStatus), 'ended with exit status 0');
  const shelf = await runs(page, 'tarvshelf', []);
  assert.ok(shelf.includes('Tarvik 1 Librarian'), shelf.join('\n'));
  assert.ok(answers.length >= 8, JSON.stringify(answers));
  assert.deepEqual(
    answers.filter(([, fromWorker]) => !fromWorker),
    [],
  );
  assert.deepEqual(page.errors, []);
  await context.close();
});

// A copy of the site on a server of its own, for a test that makes a new
// build of it; removed afterwards.
async function withOwnSite(body) {
  const folder = mkdtempSync(join(tmpdir(), 'offline-test-'));
  const copy = join(folder, 'site');
  cpSync(site, copy, { recursive: true });
  const own = await serve(copy);
  try {
    await body(copy, `http://127.0.0.1:${own.address().port}/`);
  } finally {
    own.close();
    rmSync(folder, { recursive: true, force: true });
  }
}

// The next build of the copy: one file changed, the service worker made
// again. Its content hash.
function nextBuild(copy) {
  appendFileSync(join(copy, 'page.css'), 'body { --build: 2; }\n');
  execFileSync('node', [join(root, 'scripts/web-offline.mjs'), copy, join(root, 'web/page/sw.js')]);
  return buildOf(copy);
}

async function visit(context, address) {
  const page = await newPage(context);
  await page.goto(address);
  await ready(page);
  return page;
}

// The visit is served by the old build, which finds the new, lets it take
// over and reloads into it.
async function reloadIntoNewBuild(page) {
  let loads = 0;
  page.on('load', () => loads++);
  await page.reload();
  while (loads < 2) await page.waitForEvent('load');
  await ready(page);
  await keptOffline(page);
}

const buildShown = (page) => page.evaluate(() => getComputedStyle(document.body).getPropertyValue('--build').trim());

test("a new build's service worker takes over at the next visit and its cache replaces the old", () =>
  withOwnSite(async (copy, address) => {
    const context = await session.browser.newContext();
    const page = await visit(context, address);
    await keptOffline(page);
    const first = buildOf(copy);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`tarvik-${first}`]);

    const second = nextBuild(copy);
    assert.notEqual(second, first);
    await reloadIntoNewBuild(page);
    assert.deepEqual(await page.evaluate(() => caches.keys()), [`tarvik-${second}`]);
    assert.equal(await buildShown(page), '2');
    assert.deepEqual(page.errors, []);
    await context.close();
  }));

test('a new build waits while another page of the old build is open, and takes over once it is alone', () =>
  withOwnSite(async (copy, address) => {
    const context = await session.browser.newContext();
    const asking = await visit(context, address);
    await keptOffline(asking);
    const other = await visit(context, address);
    const first = buildOf(copy);
    const second = nextBuild(copy);

    // Two pages of the old build: the new one waits, the old cache stays.
    await asking.reload();
    await ready(asking);
    await asking.waitForFunction(() => document.documentElement.dataset.newBuild === 'waiting for other pages');
    assert.deepEqual(
      (await asking.evaluate(() => caches.keys())).sort(),
      [`tarvik-${first}`, `tarvik-${second}`].sort(),
    );
    assert.equal(await buildShown(other), '');

    // Alone, the next visit gets the new build.
    await other.close();
    await reloadIntoNewBuild(asking);
    assert.deepEqual(await asking.evaluate(() => caches.keys()), [`tarvik-${second}`]);
    assert.equal(await buildShown(asking), '2');
    assert.deepEqual(asking.errors, []);
    await context.close();
  }));

// A PNG's width and height, from its header.
function pngSize(bytes) {
  assert.equal(bytes.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n');
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

test('the manifest names the page, starts it standalone, and its icons are PNGs of 192 and 512 pixels', async () => {
  const context = await session.browser.newContext();
  const page = await newPage(context);
  await page.goto(session.base);
  await ready(page);
  await keptOffline(page);
  const cdp = await context.newCDPSession(page);
  const { url, errors, data } = await cdp.send('Page.getAppManifest');
  assert.equal(url, `${session.base}manifest.webmanifest`);
  assert.deepEqual(errors, []);
  const manifest = JSON.parse(data);
  assert.equal(manifest.name, 'Tarvik kit');
  assert.equal(manifest.display, 'standalone');
  assert.equal(new URL(manifest.start_url, url).href, session.base);
  const sizes = [];
  for (const icon of manifest.icons) {
    const response = await page.request.get(new URL(icon.src, url).href);
    assert.equal(response.headers()['content-type'], 'image/png');
    const [width, height] = pngSize(await response.body());
    assert.equal(icon.sizes, `${width}x${height}`);
    sizes.push(width);
  }
  assert.deepEqual(sizes.sort(), [192, 512]);
  // Chromium finds nothing in the way of installing the page but the
  // test's own private window.
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(
    installabilityErrors.filter((error) => error.errorId !== 'in-incognito'),
    [],
  );
  await context.close();
});

test('under its Content-Security-Policy the page and xterm.js run, and a script from elsewhere is refused', async () => {
  const context = await session.browser.newContext();
  const page = await newPage(context);
  await page.goto(`${session.base}?run=tarvgen`);
  await page.waitForFunction(() => window.tarvikPage?.running === 'tarvgen');
  await settle(page);
  const shown = await screen(page);
  assert.ok(shown[0].startsWith('Tarvik_1 compiler version 0.72'), shown.join('\n'));
  assert.deepEqual(await page.evaluate(() => window.refused), []);
  // An inline script and one from another origin do not run.
  const ran = await page.evaluate(async () => {
    window.injected = false;
    const inline = document.createElement('script');
    inline.textContent = 'window.injected = true;';
    document.head.append(inline);
    const outside = document.createElement('script');
    outside.src = 'http://localhost:9/x.js';
    const refused = new Promise((done) => document.addEventListener('securitypolicyviolation', done, { once: true }));
    document.head.append(outside);
    await refused;
    return window.injected;
  });
  assert.equal(ran, false);
  const refused = await page.evaluate(() => window.refused);
  assert.ok(
    refused.some((r) => r.startsWith('script-src') && r.includes('inline')),
    refused.join('\n'),
  );
  assert.ok(
    refused.some((r) => r.includes('localhost:9')),
    refused.join('\n'),
  );
  assert.deepEqual(page.errors, []);
  await context.close();
});
