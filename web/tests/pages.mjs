// The page of build-web/ in headless Chromium for the tests of drive C:
// (tabs, storage, uploads): the page harness's session, and a person's steps.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { openPage as openAt, pageSession, ready, run, screen, settle, typeLines } from './harness.mjs';

export { ready, run, screen, settle, typeLines };

export const web = pageSession();

export const newContext = () => web.browser.newContext({ acceptDownloads: true });

// A tab of the page, ready (its drive C: loaded).
export const openPage = (context) => openAt(context, web.base);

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
