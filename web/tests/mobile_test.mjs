// The page on a phone (390 x 844, touch), in headless Chromium: the whole
// 80 x 25 screen in its width, the key bar, and text that comes as input
// events with screen-reader mode on.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { openPage, pageSession, recordSent, run, screen, sent, settle } from './harness.mjs';

const session = pageSession();
const phone = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Where the screen's cells are, and how wide the page is.
const layout = (page) =>
  page.evaluate(() => {
    const cells = document.querySelector('.xterm-screen').getBoundingClientRect();
    return {
      left: cells.left,
      right: cells.right,
      cellWidth: cells.width / window.tarvikPage.term.cols,
      columns: window.tarvikPage.term.cols,
      pageWidth: document.documentElement.scrollWidth,
      // The phone's own width: a page too wide widens innerWidth with it.
      viewWidth: window.visualViewport.width * window.visualViewport.scale,
    };
  });

test('on a phone the 80 x 25 screen is scaled to the width, whole; on a wide window it keeps its size', async () => {
  const context = await session.browser.newContext(phone);
  const page = await openPage(context, session.base);
  await run(page, 'tarvgen');
  const shown = await layout(page);
  assert.equal(shown.columns, 80);
  assert.equal(shown.viewWidth, phone.viewport.width);
  assert.ok(shown.left >= 0 && shown.right <= shown.viewWidth, JSON.stringify(shown));
  assert.ok(shown.pageWidth <= shown.viewWidth, `nothing off the edge: ${JSON.stringify(shown)}`);
  assert.ok(shown.cellWidth >= 3.5, `cells of ${shown.cellWidth} px`);
  // The row's last column is on the screen too: its text is all there.
  assert.ok((await screen(page))[0].startsWith('Tarvik_1 compiler version 0.72'));
  await context.close();

  const desk = await session.browser.newContext({ viewport: { width: 1280, height: 800 } });
  const wide = await openPage(desk, session.base);
  assert.equal(await wide.evaluate(() => window.tarvikPage.term.options.fontSize), 16);
  await desk.close();
});

// What each button of the bar sends, in the cursor keys' normal mode.
const bar = [
  ['Esc', '\x1b'],
  ['Tab', '\t'],
  ['Insert', '\x1b[2~'],
  ['Delete', '\x1b[3~'],
  ['Home', '\x1b[H'],
  ['End', '\x1b[F'],
  ['Left', '\x1b[D'],
  ['Up', '\x1b[A'],
  ['Down', '\x1b[B'],
  ['Right', '\x1b[C'],
  ['Ctrl-C', '\x03'],
];

test("the key bar sends each key's sequence, as the key itself does, and leaves the focus in the screen", async () => {
  const context = await session.browser.newContext(phone);
  const page = await openPage(context, session.base);
  await page.locator('.xterm-helper-textarea').focus();
  await recordSent(page);
  for (const [name, sequence] of bar) {
    const button = page
      .getByRole('group', { name: 'Keys a soft keyboard lacks' })
      .getByRole('button', { name, exact: true });
    assert.ok(await button.isVisible(), name);
    await button.tap();
    assert.deepEqual(await sent(page), [sequence], name);
    assert.ok(await page.evaluate(() => document.activeElement === window.tarvikPage.term.textarea), name);
  }
  // The real keys send the same (Tab aside: while no program runs it moves the focus).
  const keys = {
    Esc: 'Escape',
    Left: 'ArrowLeft',
    Up: 'ArrowUp',
    Down: 'ArrowDown',
    Right: 'ArrowRight',
    'Ctrl-C': 'Control+C',
  };
  for (const [name, sequence] of bar.filter(([name]) => name !== 'Tab')) {
    await page.keyboard.press(keys[name] ?? name);
    assert.deepEqual(await sent(page), [sequence], name);
  }
  await context.close();
  // No bar without a touch screen.
  const desk = await session.browser.newContext();
  const wide = await openPage(desk, session.base);
  assert.equal(await wide.locator('#keybar').count(), 0);
  await desk.close();
});

test('text from input events and the key bar edit a line with screen-reader mode on; Ctrl-C breaks off', async () => {
  const context = await session.browser.newContext(phone);
  const page = await openPage(context, session.base);
  assert.equal(await page.evaluate(() => window.tarvikPage.term.options.screenReaderMode), true);
  await page.getByRole('button', { name: /^Run.*: tarvgen$/ }).tap();
  await page.waitForFunction(() => window.tarvikPage.running === 'tarvgen');
  await settle(page);
  const key = (name) =>
    page.getByRole('group', { name: 'Keys a soft keyboard lacks' }).getByRole('button', { name, exact: true }).tap();
  // Each step: a text as dictation or a soft keyboard's word gives it
  // (an input event, no key), a bar key, or Enter.
  const steps = async (list) => {
    for (const step of list) {
      if (step === '\r') await page.keyboard.press('Enter');
      else if (step.startsWith('[')) await key(step.slice(1, -1));
      else await page.keyboard.insertText(step);
      await settle(page);
    }
  };
  await steps(['tap.bas', '\r']);
  await steps(['prnt', '\r', 'ello', '[Home]', '[Insert]', 'h', '\r']);
  await steps(['prnt', '\r', 'junk', '[Esc]', 'ok', '\r']);
  await steps(['prnt', '\r', 'abcd', '[Left]', '[Left]', '[Delete]', '[End]', 'e', '\r']);
  await steps(['system', '\r']);
  await page.waitForFunction(() => window.tarvikPage.running === null);
  assert.equal(await page.evaluate(() => window.tarvikPage.lastStatus), 'ended with exit status 0');
  const written = await page.evaluate(async () =>
    new TextDecoder('latin1').decode(await window.tarvikPage.store.bytes('TAP.BAS')),
  );
  assert.equal(written.split('\r\n').slice(2).join('\r\n'), 'print "hello"\r\nprint "ok"\r\nprint "abde"\r\n');

  await page.getByRole('button', { name: /^Run.*: tarvgen$/ }).tap();
  await page.waitForFunction(() => window.tarvikPage.running === 'tarvgen');
  await settle(page);
  await steps(['brk.bas', '\r', 'prn', '[Ctrl-C]']);
  const broken = await screen(page);
  assert.ok(
    broken.some((line) => line.includes('*Break*')),
    broken.join('\n'),
  );
  assert.deepEqual(page.errors, []);
  await context.close();
});
