// Uploads land under the names the programs open.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { download, ended, listed, newContext, openPage, run, settle, typeLines, upload } from './pages.mjs';

// Each upload answered as given (true, false, or no question expected);
// what the list then holds, and what the status says.
async function uploadAnswering(page, files, answer) {
  const questions = [];
  const answering = (dialog) => {
    questions.push(dialog.message());
    if (answer) dialog.accept();
    else dialog.dismiss();
  };
  page.on('dialog', answering);
  await upload(page, files);
  page.off('dialog', answering);
  return { questions, told: await page.getByRole('status').innerText() };
}

test('an uploaded name is kept as the programs open it; a name with no such form is refused, saying why', async () => {
  const context = await newContext();
  const page = await openPage(context);
  const cases = [
    ['notes.text', 'NOTES.TEX'],
    ['verylongname', 'VERYLONG.NAM'],
    ['my lib.tvk', 'MY LIB.TVK'],
    // Decomposed, as some systems give it: ï is in the PC's character set.
    ['nai\u0308ve.tvk', 'NA\u00efVE.TVK'],
    ['VERYLONGFILENAME.TVK', /longer than 8 characters/],
    ['\u4e2d\u6587.txt', /"\u4e2d" has no form in the PC's character set/],
    ['\u0141ukasz.txt', /"\u0141" has no form/],
    ['a.b.c', /one point/],
    ['.profile', /cannot begin with a point/],
    ['a+b.txt', /cannot hold "\+"/],
  ];
  for (const [given, expected] of cases) {
    const before = await listed(page);
    const { questions, told } = await uploadAnswering(page, [[given, 'x\r\n']], false);
    assert.deepEqual(questions, [], given);
    if (typeof expected === 'string') {
      assert.ok(
        (await listed(page)).some(([name]) => name === expected),
        `${given} as ${expected}`,
      );
    } else {
      assert.match(told, new RegExp(`${given.replace(/[.+]/g, '\\$&')} was not uploaded: `));
      assert.match(told, expected);
      assert.deepEqual(await listed(page), before, given);
    }
  }
  // The generator includes the decomposed name's file when it is typed.
  const library = Array.from({ length: 10 }, (_, i) => `print ${i}`).join('\r\n') + '\r\n';
  const { questions } = await uploadAnswering(page, [['naïve.tvk', library]], true);
  assert.equal(questions.length, 1);
  await run(page, 'tarvgen');
  await typeLines(page, ['inc.bas', 'include']);
  // As xterm.js hands on a typed ï (the keyboard here has no key for it).
  await page.evaluate(() => window.tarvikPage.term.input('naïve.tvk\r', true));
  await settle(page);
  await typeLines(page, ['system']);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.equal((await download(page, 'INC.BAS')).split('\r\n').slice(2).join('\r\n'), library);
  await context.close();
});

test('a name differing only in letter case from a file of C: replaces it after a question', async () => {
  const context = await newContext();
  const page = await openPage(context);
  const hello = await download(page, 'HELLO.TVK');
  // Refused: both stay as they were.
  let { questions, told } = await uploadAnswering(page, [['hello.tvk', 'new\r\n']], false);
  assert.equal(questions.length, 1);
  assert.match(questions[0], /Replace HELLO\.TVK .*hello\.tvk/);
  assert.match(told, /HELLO\.TVK stays/);
  assert.equal(await download(page, 'HELLO.TVK'), hello);
  // Accepted: one file, under the name the programs open.
  ({ questions } = await uploadAnswering(page, [['hello.tvk', 'new\r\n']], true));
  assert.equal(questions.length, 1);
  assert.equal(await download(page, 'HELLO.TVK'), 'new\r\n');
  // The example tvk.txt is replaced by TVK.TXT, not kept beside it.
  ({ questions } = await uploadAnswering(page, [['TVK.TXT', 'C:\\*.TVK\r\n']], true));
  assert.match(questions[0], /Replace tvk\.txt/);
  const names = (await listed(page)).map(([name]) => name);
  assert.ok(names.includes('TVK.TXT') && !names.includes('tvk.txt'), names.join(' '));
  // The same name again replaces without a question, as before.
  ({ questions } = await uploadAnswering(page, [['TVK.TXT', 'C:\\*.*\r\n']], true));
  assert.deepEqual(questions, []);
  assert.equal(await download(page, 'TVK.TXT'), 'C:\\*.*\r\n');
  await context.close();
});

test('a long name (kept by an older page) wraps in the list instead of widening the page', async () => {
  const context = await newContext();
  const page = await openPage(context);
  await page.setViewportSize({ width: 1280, height: 800 });
  const long = `${'LONGNAME'.repeat(38)}.TXT`;
  await page.evaluate((name) => window.tarvikPage.store.keep(name, new Uint8Array([120])), long);
  await page.getByRole('link', { name: `Download ${long}` }).waitFor();
  const sizes = await page.evaluate(() => ({
    table: document.querySelector('#files').getBoundingClientRect().width,
    aside: document.querySelector('aside').getBoundingClientRect().width,
    page: document.documentElement.scrollWidth,
  }));
  assert.ok(sizes.table <= sizes.aside + 1, JSON.stringify(sizes));
  assert.ok(sizes.page <= 1280, JSON.stringify(sizes));
  await context.close();
});
