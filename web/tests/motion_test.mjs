// "Reduce motion" in headless Chromium: nothing blinks and the cursor is
// steady, from the start or when the setting changes; no timer is left
// running for either.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pixelsOf, screenBox } from './browser.mjs';
import { drawn, openPage, pageSession, run, screen, typeLines } from './harness.mjs';

const session = pageSession();

// The page's intervals still running: window.intervals().
function countIntervals() {
  const live = new Set();
  const set = window.setInterval;
  const clear = window.clearInterval;
  window.setInterval = (...given) => {
    const id = set(...given);
    live.add(id);
    return id;
  };
  window.clearInterval = (id) => {
    live.delete(id);
    clear(id);
  };
  window.intervals = () => live.size;
}

async function syntaxError(page) {
  await run(page, 'tarvgen');
  await typeLines(page, ['motion.bas', 'nosuch']);
  await drawn(page);
  const row = (await screen(page)).indexOf('Syntax error');
  assert.ok(row >= 0);
  return row;
}

test('with reduce motion from the start, the blinking text stays shown and the cursor steady, no timer running', async () => {
  const context = await session.browser.newContext({ reducedMotion: 'reduce' });
  await context.addInitScript(countIntervals);
  const page = await openPage(context, session.base);
  const row = await syntaxError(page);
  assert.equal(await page.evaluate(() => window.tarvikPage.term.options.cursorBlink), false);
  assert.equal(await page.evaluate(() => window.intervals()), 0);
  assert.equal(await page.locator('.blink-cover').count(), 0);
  const box = await screenBox(page);
  const text = await pixelsOf(page, {
    x: box.x,
    y: box.y + row * box.cellHeight,
    width: 12 * box.cellWidth,
    height: box.cellHeight,
  });
  assert.ok(text.length > 1, `the text is shown: ${text}`);
  await context.close();
});

test('reduce motion asked while the text is covered shows it again and stops the blink and the cursor', async () => {
  const context = await session.browser.newContext();
  await context.addInitScript(countIntervals);
  const page = await openPage(context, session.base);
  await syntaxError(page);
  assert.equal(await page.evaluate(() => window.tarvikPage.term.options.cursorBlink), true);
  assert.ok((await page.evaluate(() => window.intervals())) >= 1);
  await page.waitForFunction(() => window.tarvikPage.blinkShown === false);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.waitForFunction(() => window.tarvikPage.term.options.cursorBlink === false);
  assert.equal(await page.evaluate(() => window.tarvikPage.blinkShown), true);
  await drawn(page);
  assert.equal(await page.locator('.blink-cover').count(), 0);
  assert.equal(await page.evaluate(() => window.intervals()), 0);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.waitForFunction(() => window.tarvikPage.term.options.cursorBlink === true);
  await page.waitForFunction(() => window.tarvikPage.blinkShown === false);
  await context.close();
});
