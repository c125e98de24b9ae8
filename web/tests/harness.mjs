// The page under test: build-web/ served locally, Chromium, and the waits
// that never guess a time (the program waiting for keys, xterm.js's write
// callback, the renderer's frames).
import { after, before } from 'node:test';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';
import { launchChromium } from './browser.mjs';

export const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const site = resolve(root, process.env.WEB_DIR || 'build-web');

// The server and the browser of one test file: `session.base`, `session.browser`.
export function pageSession() {
  const session = {};
  before(async () => {
    session.server = await serve(site);
    session.base = `http://127.0.0.1:${session.server.address().port}/`;
    session.browser = await launchChromium();
  });
  after(async () => {
    await session.browser?.close();
    session.server?.close();
  });
  return session;
}

// A new page of the site in `context`, ready (drive C: loaded), with the
// script errors it meets in page.errors.
export async function openPage(context, address) {
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(error.message));
  await page.goto(address);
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

// Then two frames more: xterm.js draws at the next animation frame.
export async function drawn(page) {
  await settle(page);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

export const screen = (page) => page.evaluate(() => window.tarvikPage.screenText());

// Whether the first cell of a row (counted from 0) shows its background
// alone: its colour is the background's, as in a blinking cell's hidden turn.
export const hiddenAt = (page, row) =>
  page.evaluate((r) => {
    const cell = window.tarvikPage.term.buffer.active.getLine(r).getCell(0);
    return cell.getFgColor() === cell.getBgColor();
  }, row);
// Until it is (or is no longer) so.
export const untilHiddenAt = (page, row, hidden) =>
  page.waitForFunction(
    ([r, h]) => {
      const cell = window.tarvikPage.term.buffer.active.getLine(r).getCell(0);
      return (cell.getFgColor() === cell.getBgColor()) === h;
    },
    [row, hidden],
  );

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

// What the screen sends the program from now on: window.sent, one string
// for each piece of xterm.js's data.
export const recordSent = (page) =>
  page.evaluate(() => {
    window.sent = [];
    window.tarvikPage.term.onData((data) => window.sent.push(data));
  });
export const sent = (page) => page.evaluate(() => window.sent.splice(0));
