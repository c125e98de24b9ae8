// "Reduce motion" in headless Chromium: nothing blinks and the cursor is
// steady, from the start or when the setting changes; the page runs no
// timer of its own, and the program's blink turns draw nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pixelsOf, screenBox } from './browser.mjs';
import { drawn, hiddenAt, openPage, pageSession, run, screen, typeLines, untilHiddenAt } from './harness.mjs';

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
  // Each wait of the program whose only deadline is its blink's turn.
  await page.evaluate(() => {
    const bridge = window.tarvikPage.bridge;
    const whenInput = bridge.whenInput.bind(bridge);
    window.turnWaits = 0;
    bridge.whenInput = (callback, timeout, idle) => {
      if (idle) window.turnWaits += 1;
      return whenInput(callback, timeout, idle);
    };
  });
  return row;
}

// Two turns of the program's blink pass (its waits for them end) with the
// row as it was and nothing written to the screen meanwhile.
async function turnsPassSteadily(page, row) {
  const written = await page.evaluate(() => window.tarvikPage.written);
  const from = await page.evaluate(() => window.turnWaits);
  await page.waitForFunction((n) => window.turnWaits >= n + 2, from);
  assert.equal(await hiddenAt(page, row), false);
  assert.equal(await page.evaluate(() => window.tarvikPage.written), written, 'nothing redrawn');
}

test('with reduce motion from the start, the blinking text stays shown and the cursor steady, no timer running', async () => {
  const context = await session.browser.newContext({ reducedMotion: 'reduce' });
  await context.addInitScript(countIntervals);
  const page = await openPage(context, session.base);
  const row = await syntaxError(page);
  assert.equal(await page.evaluate(() => window.tarvikPage.term.options.cursorBlink), false);
  assert.equal(await page.evaluate(() => window.intervals()), 0);
  await turnsPassSteadily(page, row);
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

test('reduce motion asked while the text is hidden shows it again and stops the blink and the cursor', async () => {
  const context = await session.browser.newContext();
  await context.addInitScript(countIntervals);
  const page = await openPage(context, session.base);
  const row = await syntaxError(page);
  assert.equal(await page.evaluate(() => window.tarvikPage.term.options.cursorBlink), true);
  await untilHiddenAt(page, row, true);
  await page.emulateMedia({ reducedMotion: 'reduce' });
  await page.waitForFunction(() => window.tarvikPage.term.options.cursorBlink === false);
  await untilHiddenAt(page, row, false);
  await turnsPassSteadily(page, row);
  assert.equal(await page.evaluate(() => window.intervals()), 0);
  await page.emulateMedia({ reducedMotion: 'no-preference' });
  await page.waitForFunction(() => window.tarvikPage.term.options.cursorBlink === true);
  await untilHiddenAt(page, row, true);
  await context.close();
});
