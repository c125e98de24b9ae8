// The page by keyboard alone, in headless Chromium: forward Tab reaches
// every control, Tab inside the screen is the program's until Ctrl-M lets
// it leave, and the screen shows a focus ring.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pixelsOf } from './browser.mjs';
import { openPage, pageSession, recordSent, run, sent } from './harness.mjs';

const session = pageSession();

// The focused element as "tag name" (its id, or its label or text).
const focused = (page) =>
  page.evaluate(() => {
    const at = document.activeElement;
    if (!at || at === document.body) return 'body';
    const named = at.getAttribute('aria-label') || at.labels?.[0]?.innerText || at.innerText || at.id;
    return `${at.tagName.toLowerCase()} ${named.trim()}`;
  });

test('forward Tab alone reaches every control of the page, through the screen while no program runs', async () => {
  const context = await session.browser.newContext();
  const page = await openPage(context, session.base);
  // Every control there is, a radio group once (its arrows choose).
  const controls = await page.evaluate(() =>
    [...document.querySelectorAll('button, input, select, textarea, a[href]')]
      .filter((c) => c.checkVisibility() || c.classList.contains('xterm-helper-textarea'))
      .filter((c) => !(c.type === 'radio' && !c.checked))
      .map((c) => c.getAttribute('aria-label') || c.labels?.[0]?.innerText.trim() || c.innerText.trim()),
  );
  const expected = [
    'input tarvgen, the source generator',
    'button Run: tarvgen',
    'textarea Terminal input',
    'a Download HELLO.TVK',
    'a Download tvk.txt',
    'input Upload a file into C: (a library, tvk.txt, any file)',
    'button Forget all files',
  ];
  assert.equal(controls.length, expected.length, controls.join(', '));
  const reached = [];
  for (let i = 0; i < expected.length; i++) {
    await page.keyboard.press('Tab');
    reached.push(await focused(page));
  }
  assert.deepEqual(reached, expected);
  await context.close();
});

test("Tab is the running program's key; Ctrl-M lets Tab leave the screen and gives it back", async () => {
  const context = await session.browser.newContext();
  const page = await openPage(context, session.base);
  const help = await page.getByRole('region', { name: 'Keys' }).innerText();
  assert.ok(help.includes('Ctrl-M'), help);
  await run(page, 'tarvgen');
  await recordSent(page);
  const screenFocused = () => page.evaluate(() => document.activeElement === window.tarvikPage.term.textarea);
  const hint = page.locator('#tab-mode');

  await page.keyboard.press('Tab');
  assert.deepEqual(await sent(page), ['\t']);
  assert.ok(await screenFocused());
  assert.match(await hint.innerText(), /^Tab is the program's key/);

  await page.keyboard.press('Control+M');
  assert.match(await hint.innerText(), /^Tab moves to the next control/);
  await page.keyboard.press('Tab');
  assert.equal(await focused(page), 'a Download HELLO.TVK');
  await page.keyboard.press('Shift+Tab');
  assert.ok(await screenFocused());
  // Neither Ctrl-M nor the Tabs reached the program.
  assert.deepEqual(await sent(page), []);

  await page.keyboard.press('Control+M');
  assert.match(await hint.innerText(), /^Tab is the program's key/);
  await page.keyboard.press('Tab');
  assert.ok(await screenFocused());
  assert.deepEqual(await sent(page), ['\t']);
  assert.deepEqual(page.errors, []);
  await context.close();
});

test('the screen shows a focus ring while it has the focus, and none without it', async () => {
  const context = await session.browser.newContext();
  const page = await openPage(context, session.base);
  const box = await page.locator('#screen').boundingBox();
  // A strip left of the screen where the ring is drawn (3 px, 2 px out).
  const ring = { x: box.x - 6, y: box.y + 20, width: 6, height: 40 };
  const frame = () =>
    page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.locator('.xterm-helper-textarea').focus();
  await frame();
  assert.ok((await pixelsOf(page, ring)).includes('0,85,255'), 'the ring is shown');
  await page.getByRole('button', { name: /^Run/ }).focus();
  await frame();
  assert.ok(!(await pixelsOf(page, ring)).includes('0,85,255'), 'no ring');
  await context.close();
});
