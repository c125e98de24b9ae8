// The page of build-web/ in headless Chromium (Debian's), used as a person
// uses it: keys typed into the screen, files through Download and Upload.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { serve } from '../serve.mjs';
import { controlsOf, launchChromium, pixelsOf, screenBox } from './browser.mjs';
import { hiddenAt, untilHiddenAt } from './harness.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const site = resolve(root, process.env.WEB_DIR || 'build-web');
const shots = resolve(root, process.env.WEB_SHOTS || 'build-web-test');

let server;
let browser;
let base;
before(async () => {
  server = await serve(site);
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launchChromium();
});
after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(context = null) {
  const page = await (context ?? (await browser.newContext({ acceptDownloads: true }))).newPage();
  const errors = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.errors = errors;
  await page.goto(base);
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  return page;
}

// Until the program has done all it can with what was typed, or ended,
// and xterm.js has parsed all it wrote (its write callback: xterm.js
// parses asynchronously, so the screen's text lags the program's output).
async function settle(page) {
  await page.waitForFunction(() => window.tarvikPage.running === null || window.tarvikPage.bridge.waitingForKeys());
  await parsed(page);
}
const parsed = (page) => page.evaluate(() => new Promise((done) => window.tarvikPage.term.write('', done)));
// The screen as drawn: parsed, then two frames for xterm.js's renderer,
// which draws at the next animation frame.
async function drawn(page) {
  await parsed(page);
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

async function run(page, program) {
  await page.getByRole('radio', { name: new RegExp(`^${program},`) }).check();
  await page.getByRole('button', { name: new RegExp(`^Run.*: ${program}$`) }).click();
  await page.waitForFunction((name) => window.tarvikPage.running === name, program);
  await settle(page);
}

async function typeLines(page, lines) {
  for (const line of lines) {
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    await settle(page);
  }
}

const screen = (page) => page.evaluate(() => window.tarvikPage.screenText());
const ended = (page) =>
  page
    .waitForFunction(() => window.tarvikPage.running === null)
    .then(() => page.evaluate(() => window.tarvikPage.lastStatus));

async function download(page, name) {
  const [file] = await Promise.all([
    page.waitForEvent('download'),
    page.getByRole('link', { name: `Download ${name}` }).click(),
  ]);
  assert.equal(file.suggestedFilename(), name);
  return readFileSync(await file.path());
}

const withCrlf = (text) => text.replace(/\n/g, '\r\n');
const afterHeader = (text) => text.split('\r\n').slice(2).join('\r\n');

function readmeFile() {
  const readme = readFileSync(join(root, 'README.md'), 'utf8');
  const intro = readme.indexOf('The file it produces');
  const open = readme.indexOf('```\n', intro);
  const close = readme.indexOf('```', open + 4);
  assert.ok(intro >= 0 && open > intro && close > open, 'the README shows the walkthrough file');
  return readme.slice(open + 4, close);
}

test("the walkthrough writes the README's HELLO.BAS, byte for byte through Download; a reload keeps it", async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  const lines = readFileSync(join(root, 'examples/walkthrough.txt'), 'latin1').split('\n');
  if (lines.at(-1) === '') lines.pop();
  await typeLines(page, lines);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.ok(!(await screen(page)).some((line) => line.includes('Redo from start')));

  const written = (await download(page, 'HELLO.BAS')).toString('latin1');
  const header = written.split('\r\n');
  assert.equal(header[0], "'Tarvik_1 compiler version 0.72");
  assert.match(header[1], /^'I\.D\.# -?[0-9.E+]+ $/);
  assert.equal(afterHeader(written), withCrlf(readmeFile()));

  await page.reload();
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  assert.equal((await download(page, 'HELLO.BAS')).toString('latin1'), written);
  assert.deepEqual(page.errors, []);
  await page.context().close();
});

test('every line is kept at its close: a reload during the run finds it', async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  await typeLines(page, ['kept.bas', 'goto', '10']);
  // The tab goes away while the program still runs.
  await page.reload();
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  const kept = (await download(page, 'KEPT.BAS')).toString('latin1');
  assert.match(kept, /\r\nGoto {2}10 \r\n$/);
  assert.equal(kept.split('\r\n').length, 4);
  await page.context().close();
});

test('a library uploaded while the generator waits is included', async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  await typeLines(page, ['up.bas']);
  const library = Array.from({ length: 10 }, (_, i) => `print "line ${i + 1}"`).join('\r\n') + '\r\n';
  await page
    .locator('#upload')
    .setInputFiles({ name: 'MYLIB.TVK', mimeType: 'text/plain', buffer: Buffer.from(library) });
  await page.waitForFunction(() => window.tarvikPage.store.list().some((f) => f.name === 'MYLIB.TVK'));
  await page.getByRole('row', { name: /MYLIB\.TVK/ }).waitFor();
  await page.locator('.xterm-helper-textarea').focus();
  await typeLines(page, ['include', 'mylib.tvk', 'system']);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.equal(afterHeader((await download(page, 'UP.BAS')).toString('latin1')), library);
  await page.context().close();
});

test("the librarian's start screen, and a library recorded line by line", async () => {
  const page = await openPage();
  await run(page, 'tarvshelf');
  const start = await screen(page);
  for (const shown of ['Tarvik 1 Librarian', 'Directory:', 'C:\\', 'Files:', 'HELLO.TVK', '1.New library', '2.Quit']) {
    assert.ok(
      start.some((line) => line.trim() === shown || line.startsWith(shown)),
      `${shown} in\n${start.join('\n')}`,
    );
  }
  const recorded = Array.from({ length: 10 }, (_, i) => `print ${i * 10}`);
  await typeLines(page, ['1', 'new.tvk', ...recorded, '2']);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.equal((await download(page, 'NEW.TVK')).toString('latin1'), recorded.join('\r\n') + '\r\n');
  // The status is shown and the program runs again.
  await page.getByRole('status').filter({ hasText: 'tarvshelf ended with exit status 0' }).waitFor();
  await run(page, 'tarvshelf');
  assert.ok((await screen(page)).includes('Tarvik 1 Librarian'));
  await page.context().close();
});

test('Ctrl-C breaks off the program: its end, the key wait and status 0', async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  await typeLines(page, ['brk.bas']);
  await page.keyboard.type('prn');
  await page.keyboard.press('Control+C');
  await settle(page);
  const shown = await screen(page);
  assert.ok(
    shown.some((line) => line.includes('*Break*')),
    shown.join('\n'),
  );
  assert.ok(shown.some((line) => line.includes('Hit any key to return to system')));
  assert.equal(await page.evaluate(() => window.tarvikPage.running), 'tarvgen');
  await page.keyboard.press('x');
  assert.equal(await ended(page), 'ended with exit status 0');
  await page.context().close();
});

test('an error ends the program with its report, the key wait and status 255', async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  await typeLines(page, ['err.bas', 'include', 'nosuch.tvk']);
  const shown = await screen(page);
  assert.ok(
    shown.some((line) => /^File not found in module tarvgen at address [0-9A-F]{4}:[0-9A-F]{4}$/.test(line)),
    shown.join('\n'),
  );
  await page.keyboard.press('Enter');
  assert.equal(await ended(page), 'ended with exit status 255');
  await page.getByRole('status').filter({ hasText: 'exit status 255' }).waitFor();
  await page.context().close();
});

test("the line editor's keys come through xterm.js as on a terminal", async () => {
  const page = await openPage();
  await run(page, 'tarvgen');
  await typeLines(page, ['keys.bas']);
  const cases = [
    [['ello', 'Home', 'Insert', 'h'], 'hello'],
    [['abc def', 'Control+ArrowLeft', 'X'], 'abc Xef'],
    [['one two', 'Home', 'Control+ArrowRight', 'T'], 'one Two'],
    [['junk', 'Escape', 'ok'], 'ok'],
    [['ab', 'Home', 'End', 'c'], 'abc'],
    [['abcd', 'ArrowLeft', 'ArrowLeft', 'Backspace', 'Delete'], 'ad'],
  ];
  for (const [keys] of cases) {
    await typeLines(page, ['prnt']);
    for (const key of keys) {
      if (key.length > 1 && /^[A-Z]/.test(key)) await page.keyboard.press(key);
      else await page.keyboard.type(key);
      await settle(page);
    }
    await page.keyboard.press('Enter');
    await settle(page);
  }
  await typeLines(page, ['system']);
  assert.equal(await ended(page), 'ended with exit status 0');
  const expected = cases.map(([, line]) => `print "${line}"\r\n`).join('');
  assert.equal(afterHeader((await download(page, 'KEYS.BAS')).toString('latin1')), expected);
  await page.context().close();
});

test("the blue screen in the PC's colours, and the blinking Syntax error", async () => {
  const page = await openPage();
  await page.setViewportSize({ width: 1280, height: 640 });
  await run(page, 'tarvgen');
  await typeLines(page, ['blue.bas', 'prnt', 'Hello world', 'nosuch']);
  await drawn(page);
  const rows = await screen(page);
  const errorRow = rows.findIndex((line) => line === 'Syntax error');
  assert.ok(errorRow >= 0, rows.join('\n'));
  // Its tone reached the page (the bell xterm.js hands on to Web Audio).
  assert.ok((await page.evaluate(() => window.tarvikPage.beeps)) >= 1);
  const box = await screenBox(page);
  const cell = (row, column, columns = 1) => ({
    x: box.x + column * box.cellWidth,
    y: box.y + row * box.cellHeight,
    width: columns * box.cellWidth,
    height: box.cellHeight,
  });
  // An empty stretch of the working screen: VGA blue, nothing else.
  assert.deepEqual(await pixelsOf(page, cell(20, 40, 20)), ['0,0,170']);
  // "prnt" in light green on blue.
  assert.ok((await pixelsOf(page, cell(0, 0, 4))).includes('85,255,85'));

  // The blink turns as the program redraws it: the text, then its cells in
  // their background alone (the text still in the terminal, to be read).
  // The pixels of one turn: taken again should it turn meanwhile.
  const inPhase = async (visible, take = () => pixelsOf(page, cell(errorRow, 0, 12))) => {
    for (;;) {
      await untilHiddenAt(page, errorRow, !visible);
      await drawn(page);
      const taken = await take();
      if ((await hiddenAt(page, errorRow)) === !visible) return taken;
    }
  };
  assert.deepEqual(await screen(page), rows, 'the hidden turn keeps the text');
  const covered = await inPhase(false);
  const visible = await inPhase(true);
  // Hidden, the text is drawn in its background's colour: at most a glyph's
  // smoothed edge differs from VGA blue, by a shade.
  const nearBlue = (pixel) => pixel.split(',').every((v, i) => Math.abs(Number(v) - [0, 0, 170][i]) <= 2);
  assert.ok(covered.every(nearBlue), `covered: ${covered}`);
  assert.ok(
    visible.some((pixel) => !nearBlue(pixel)),
    `visible: ${visible}`,
  );
  assert.ok(visible.includes('0,0,170'));

  // The README's picture (make screenshots), with the error shown.
  mkdirSync(shots, { recursive: true });
  await inPhase(true, () => page.screenshot({ path: join(shots, 'web-page.png') }));
  await typeLines(page, ['system']);
  await page.context().close();
});

test('the tone is a short beep through Web Audio, sounded only once a key was pressed', async () => {
  const context = await browser.newContext();
  // What the page does with Web Audio: each context made (and whether a key
  // or click allowed it), each tone with its pitch and length.
  await context.addInitScript(() => {
    const made = (window.audioSeen = []);
    window.AudioContext = class extends window.AudioContext {
      constructor(...options) {
        super(...options);
        made.push({ context: this, allowed: navigator.userActivation.isActive });
      }
      createOscillator() {
        const tone = super.createOscillator();
        const stop = tone.stop.bind(tone);
        tone.stop = (at) => {
          made.push({ tone: tone.frequency.value, seconds: at - this.currentTime, state: this.state });
          stop(at);
        };
        return tone;
      }
    };
  });
  const page = await context.newPage();
  await page.goto(`${base}?run=tarvgen`);
  await page.waitForFunction(() => window.tarvikPage?.running === 'tarvgen');
  await settle(page);
  assert.deepEqual(await page.evaluate(() => window.audioSeen), []);
  await typeLines(page, ['tone.bas', 'nosuch']);
  assert.ok((await screen(page)).includes('Syntax error'));
  const seen = await page.evaluate(() =>
    window.audioSeen.map((s) => (s.context ? { allowed: s.allowed, state: s.context.state } : s)),
  );
  assert.deepEqual(seen[0], { allowed: true, state: 'running' });
  const tones = seen.filter((s) => s.tone !== undefined);
  assert.ok(tones.length >= 1, JSON.stringify(seen));
  for (const { tone, seconds, state } of tones) {
    assert.equal(state, 'running');
    assert.ok(tone > 0 && seconds > 0 && seconds <= 0.5, JSON.stringify(tones));
  }
  await context.close();
});

test('every control has a visible label and an accessible name; the screen is readable text', async () => {
  const context = await browser.newContext();
  // Whether the page asks for its files to be kept (persistent storage).
  await context.addInitScript(() => {
    window.persistAsked = 0;
    const asked = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = () => (window.persistAsked++, asked());
  });
  const page = await openPage(context);
  assert.equal(await page.evaluate(() => window.persistAsked), 1);
  const expected = [
    ['radio', 'tarvgen, the source generator'],
    ['radio', 'tarvshelf, the librarian'],
    ['button', 'Run: tarvgen'],
    ['textbox', 'Screen'],
    ['link', 'Download HELLO.TVK'],
    ['link', 'Download tvk.txt'],
    ['button', 'Upload a file into C: (a library, tvk.txt, any file)'],
    ['button', 'Forget all files'],
  ];
  for (const [role, name] of expected) {
    const control = page.getByRole(role, { name, exact: true });
    assert.equal(await control.count(), 1, `${role} "${name}"`);
    if (role !== 'textbox') assert.ok(await control.isVisible());
  }
  const upload = page.getByLabel('Upload a file into C: (a library, tvk.txt, any file)');
  assert.equal(await upload.getAttribute('type'), 'file');
  assert.ok(await page.getByText('Upload a file into C:').isVisible());
  // Every control there is: each named, its label shown, the label in its name.
  const controls = await controlsOf(page);
  assert.deepEqual(
    controls.map(({ role, name }) => [role, name]),
    expected,
  );
  for (const { role, name, label, shown } of controls) {
    assert.ok(label !== '' && shown, `${role} "${name}" has a visible label`);
    assert.ok(name.includes(label), `${role} "${name}" has its label "${label}" in its name`);
  }
  // The keys the browser keeps for itself are in the help.
  const help = await page.getByRole('region', { name: 'Keys' }).innerText();
  for (const key of ['Ctrl-W', 'Ctrl-T', 'Ctrl-N']) assert.ok(help.includes(key), `${key} in the help`);
  await run(page, 'tarvgen');
  // xterm.js's screen-reader mode: the rows as text for assistive technology.
  const tree = page.locator('.xterm-accessibility-tree');
  await tree.getByText('Tarvik_1 compiler version 0.72').waitFor({ state: 'attached' });
  await context.close();
});

test('Forget all asks first: refused it keeps the files, accepted only the examples are back', async () => {
  const page = await openPage();
  await page
    .locator('#upload')
    .setInputFiles({ name: 'OWN.TXT', mimeType: 'text/plain', buffer: Buffer.from('x\r\n') });
  await page.getByRole('link', { name: 'Download OWN.TXT' }).waitFor();
  page.once('dialog', (dialog) => dialog.dismiss());
  // The question refused, the click's handler has returned: nothing else runs.
  await page.getByRole('button', { name: 'Forget all files' }).click();
  assert.equal(await page.getByRole('link', { name: 'Download OWN.TXT' }).count(), 1);
  page.once('dialog', (dialog) => dialog.accept());
  await page.getByRole('button', { name: 'Forget all files' }).click();
  await page.getByRole('link', { name: 'Download OWN.TXT' }).waitFor({ state: 'detached' });
  await page.reload();
  await page.waitForFunction(() => window.tarvikPage?.ready === true);
  assert.deepEqual(await page.evaluate(() => window.tarvikPage.store.list().map((f) => f.name)), [
    'HELLO.TVK',
    'tvk.txt',
  ]);
  await page.context().close();
});

test('without IndexedDB the programs still run, and the page says the files are not kept', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  await context.addInitScript(() => Object.defineProperty(window, 'indexedDB', { value: undefined }));
  const page = await openPage(context);
  await page.getByRole('status').filter({ hasText: 'cannot be kept in this browser' }).waitFor();
  await run(page, 'tarvgen');
  await typeLines(page, ['mem.bas', 'cls', 'system']);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.match((await download(page, 'MEM.BAS')).toString('latin1'), /\r\ncls\r\n$/);
  await context.close();
});
