// What the page does when the browser will not keep a file, or a program
// cannot be loaded: it says so, and nothing is shown as kept that is not.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { download, ended, listed, newContext, openPage, ready, run, screen, typeLines, upload } from './pages.mjs';

// A store whose writes the browser refuses, as with its quota used up,
// once window.storeIsFull is set: each put of a file's bytes throws.
async function fullableContext() {
  const context = await newContext();
  await context.addInitScript(() => {
    window.storeIsFull = false;
    const put = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function (...given) {
      if (window.storeIsFull && this.name === 'files') {
        throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
      }
      return put.apply(this, given);
    };
  });
  return context;
}

test('a line the store refuses fails the close: a full disk, the file cut back, its bytes offered', async () => {
  const context = await fullableContext();
  const page = await openPage(context);
  await run(page, 'tarvshelf');
  await typeLines(page, ['1', 'full.tvk', 'print "kept"']);
  await page
    .getByRole('row', { name: /FULL\.TVK/ })
    .filter({ hasText: '14 bytes' })
    .waitFor();
  await page.evaluate(() => (window.storeIsFull = true));
  await typeLines(page, ['print "not kept"']);
  const shown = await screen(page);
  assert.ok(
    shown.some((line) => /^Disk full in module tarvshelf at address [0-9A-F]{4}:[0-9A-F]{4}$/.test(line)),
    shown.join('\n'),
  );
  await page.keyboard.press('Enter');
  assert.equal(await ended(page), 'ended with exit status 255');
  // The page names the file and offers what the program wrote.
  const notice = page.getByRole('alert');
  assert.match(await notice.innerText(), /FULL\.TVK was not kept/);
  assert.equal(
    await download(page, 'FULL.TVK as the program wrote it', 'FULL.TVK'),
    'print "kept"\r\nprint "not kept"\r\n',
  );
  // The list shows what the store holds, and so does a reload.
  assert.deepEqual(
    (await listed(page)).find(([name]) => name === 'FULL.TVK'),
    ['FULL.TVK', '14 bytes'],
  );
  await page.reload();
  await ready(page);
  assert.equal(await download(page, 'FULL.TVK'), 'print "kept"\r\n');
  await context.close();
});

test('an upload the store refuses is said so and not listed', async () => {
  const context = await fullableContext();
  const page = await openPage(context);
  const before = await listed(page);
  await page.evaluate(() => (window.storeIsFull = true));
  await upload(page, [['BIG.TXT', 'x\r\n']]);
  assert.match(await page.getByRole('status').innerText(), /BIG\.TXT could not be stored in this browser/);
  assert.deepEqual(await listed(page), before);
  await page.reload();
  await ready(page);
  assert.deepEqual(await listed(page), before);
  await context.close();
});

test('a program whose WebAssembly cannot load says so with a Retry; once loaded it is fetched once', async () => {
  const context = await newContext();
  const fetched = [];
  context.on('request', (request) => {
    // The page's own fetches, not the service worker's copies for offline.
    if (request.url().endsWith('.wasm') && !request.serviceWorker()) fetched.push(new URL(request.url()).pathname);
  });
  await context.route('**/tarvshelf.wasm', (route) => route.abort());
  const page = await openPage(context);
  await page.getByRole('radio', { name: /^tarvshelf,/ }).check();
  await page.getByRole('button', { name: /^Run.*: tarvshelf$/ }).click();
  const retry = page.getByRole('button', { name: 'Retry' });
  await retry.waitFor();
  assert.match(await page.getByRole('status').innerText(), /tarvshelf could not be loaded/);
  // The controls are back.
  assert.equal(await page.evaluate(() => window.tarvikPage.running), null);
  for (const control of [
    page.getByRole('button', { name: /^Run.*: tarvshelf$/ }),
    page.getByRole('radio', { name: /^tarvgen,/ }),
    page.getByRole('button', { name: 'Forget all files' }),
  ]) {
    assert.ok(await control.isEnabled());
  }
  await context.unroute('**/tarvshelf.wasm');
  await retry.click();
  await page.waitForFunction(() => window.tarvikPage.running === 'tarvshelf');
  await typeLines(page, []);
  await page.waitForFunction(() => window.tarvikPage.screenText()[0].includes('Tarvik 1 Librarian'));
  await typeLines(page, ['2']);
  assert.equal(await ended(page), 'ended with exit status 0');
  assert.equal(await retry.count(), 0);
  // Run twice more: no further fetch of either program.
  for (let again = 0; again < 2; again++) {
    await run(page, 'tarvshelf');
    await typeLines(page, ['2']);
    assert.equal(await ended(page), 'ended with exit status 0');
  }
  assert.equal(fetched.filter((path) => path === '/tarvshelf.wasm').length, 2, fetched.join(' '));
  assert.ok(fetched.filter((path) => path === '/tarvgen.wasm').length <= 1, fetched.join(' '));
  await context.close();
});
