// Two tabs of the page share drive C: as two programs share a disk.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { download, ended, listed, newContext, openPage, run, screen, settle, typeLines, upload } from './pages.mjs';

// Both keys pressed at once in the two tabs, each tab then settled.
async function bothType(tabs, lines) {
  await Promise.all(
    tabs.map(async (tab, i) => {
      await tab.keyboard.type(lines[i]);
      await tab.keyboard.press('Enter');
      await settle(tab);
    }),
  );
}

test('two tabs recording into one library keep every line, and their lists agree', async () => {
  const context = await newContext();
  const tabs = [await openPage(context), await openPage(context)];
  for (const tab of tabs) {
    await run(tab, 'tarvshelf');
    await typeLines(tab, ['1', 'shared.tvk']);
  }
  // The lines typed at once in both tabs: each append waits for the
  // other's lock, then goes after what the other wrote.
  for (let line = 1; line <= 10; line++) await bothType(tabs, [`print "a${line}"`, `print "b${line}"`]);
  for (const tab of tabs) {
    await typeLines(tab, ['2']);
    assert.equal(await ended(tab), 'ended with exit status 0');
  }
  const kept = (await download(tabs[0], 'SHARED.TVK')).split('\r\n');
  assert.equal(kept.pop(), '');
  assert.equal(kept.length, 20, kept.join('\n'));
  for (const who of ['a', 'b']) {
    const own = kept.filter((line) => line.startsWith(`print "${who}`));
    assert.deepEqual(
      own,
      Array.from({ length: 10 }, (_, i) => `print "${who}${i + 1}"`),
    );
  }
  // Both lists show the store's size of it.
  const size = `${kept.join('\r\n').length + 2} bytes`;
  for (const tab of tabs) {
    await tab.waitForFunction(
      (shown) => [...document.querySelectorAll('#files tbody tr')].some((row) => row.cells[1].textContent === shown),
      size,
    );
  }
  assert.deepEqual(await listed(tabs[0]), await listed(tabs[1]));
  assert.deepEqual(tabs[0].errors.concat(tabs[1].errors), []);
  await context.close();
});

test("a file kept in one tab is listed in the other at once, and the other tab's program opens it", async () => {
  const context = await newContext();
  const [first, second] = [await openPage(context), await openPage(context)];
  await run(first, 'tarvgen');
  await typeLines(first, ['both.bas']);
  // The second tab records a library while the first waits at its prompt.
  await run(second, 'tarvshelf');
  const library = Array.from({ length: 10 }, (_, i) => `print "from the other tab ${i + 1}"`);
  await typeLines(second, ['1', 'other.tvk', ...library, '2']);
  assert.equal(await ended(second), 'ended with exit status 0');
  await first.getByRole('link', { name: 'Download OTHER.TVK' }).waitFor();
  // The first tab's program finds it and reads it as the store has it.
  await first.locator('.xterm-helper-textarea').focus();
  await typeLines(first, ['include', 'other.tvk', 'system']);
  assert.equal(await ended(first), 'ended with exit status 0', (await screen(first)).join('\n'));
  assert.equal((await download(first, 'BOTH.BAS')).split('\r\n').slice(2).join('\r\n'), library.join('\r\n') + '\r\n');
  // An upload in the first tab reaches the second's list; the lists agree.
  await upload(first, [['UP.TXT', 'x\r\n']]);
  await second.getByRole('link', { name: 'Download UP.TXT' }).waitFor();
  assert.deepEqual(await listed(first), await listed(second));
  await context.close();
});

test('an older tab writes no stale copy back: its program appends after the newer lines', async () => {
  const context = await newContext();
  const [older, newer] = [await openPage(context), await openPage(context)];
  // The older tab's program starts first and holds the library's old copy.
  await run(older, 'tarvshelf');
  await typeLines(older, ['1', 'turns.tvk', 'print "older 1"']);
  await run(newer, 'tarvshelf');
  await typeLines(newer, ['1', 'turns.tvk', 'print "newer 1"', 'print "newer 2"', 'quit']);
  assert.equal(await ended(newer), 'ended with exit status 0');
  await older.locator('.xterm-helper-textarea').focus();
  await typeLines(older, ['print "older 2"', 'quit']);
  assert.equal(await ended(older), 'ended with exit status 0');
  assert.equal(
    await download(older, 'TURNS.TVK'),
    ['older 1', 'newer 1', 'newer 2', 'older 2'].map((line) => `print "${line}"\r\n`).join(''),
  );
  await context.close();
});
