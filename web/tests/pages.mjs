// The page of build-web/ in headless Chromium for the tests of drive C:
// (tabs, storage, uploads): the server and browser, and a person's steps.
import { after, before } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';
import { launchChromium } from './browser.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = resolve(root, process.env.WEB_DIR || 'build-web');

export const web = { base: null, browser: null };
let server;
before(async () => {
  server = await serve(site);
  web.base = `http://127.0.0.1:${server.address().port}/`;
  web.browser = await launchChromium();
});
after(async () => {
  await web.browser?.close();
  server?.close();
});

export const newContext = () => web.browser.newContext({ acceptDownloads: true });

// A tab of the page, ready (its drive C: loaded).
export async function openPage(context) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(web.base);
  await ready(page);
  return page;
}
export const ready = (page) => page.waitForFunction(() => window.tarvikPage?.ready === true);

// Until the program has done all it can with what was typed (or ended)
// and xterm.js has parsed all it wrote.
export async function settle(page) {
  await page.waitForFunction(() => window.tarvikPage.running === null || window.tarvikPage.bridge.waitingForKeys());
  await page.evaluate(() => new Promise((done) => window.tarvikPage.term.write('', done)));
}

export async function run(page, program) {
  await page.getByRole('radio', { name: new RegExp(`^${program},`) }).check();
  await page.getByRole('button', { name: new RegExp(`^Run.*: ${program}$`) }).click();
  await page.waitForFunction((name) => window.tarvikPage.running === name, program);
  await settle(page);
}

export async function typeLines(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await settle(page);
  }
}

export const screen = (page) => page.evaluate(() => window.tarvikPage.screenText());
export const ended = (page) =>
  page
    .waitForFunction(() => window.tarvikPage.running === null)
    .then(() => page.evaluate(() => window.tarvikPage.lastStatus));

// The bytes behind the link "Download <what>", saved under `name`.
export async function download(page, what, name = what) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('link', { name: `Download ${what}`, exact: true }).click(),
  ]);
  assert.equal(file.suggestedFilename(), name);
  return readFileSync(await file.path()).toString('latin1');
}

// The list of C: as the tab shows it: [name, size shown].
export const listed = (page) =>
  page.evaluate(() =>
    [...document.querySelectorAll('#files tbody tr')].map((row) => [
      row.cells[0].textContent,
      row.cells[1].textContent,
    ]),
  );

// Uploads files ([name, text]) through the page's file input; resolves
// once the page has dealt with them.
export async function upload(page, files) {
  const before = await page.evaluate(() => window.tarvikPage.uploads || 0);
  await page
    .locator('#upload')
    .setInputFiles(
      files.map(([name, text]) => ({ name, mimeType: 'text/plain', buffer: Buffer.from(text, 'latin1') })),
    );
  await page.waitForFunction((count) => (window.tarvikPage.uploads || 0) > count, before);
}
