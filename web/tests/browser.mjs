// Debian's Chromium for the page's tests and benchmarks, driven by
// playwright-core without a browser of its own.
import { execFileSync } from 'node:child_process';
import { existsSync, statSync } from 'node:fs';
import { chromium } from 'playwright-core';

// The package's own binary, not the wrapper script on PATH.
export function chromiumBinary() {
  const listed = execFileSync('dpkg', ['-L', 'chromium'], { encoding: 'utf8' }).split('\n');
  const binary = listed.find(
    (path) => /^\/usr\/lib\/.*\/chromium$/.test(path) && existsSync(path) && statSync(path).isFile(),
  );
  if (!binary) throw new Error("Debian's chromium is not installed (make deps)");
  return binary;
}

export function launchChromium() {
  // As root the sandbox must be off.
  return chromium.launch({ executablePath: chromiumBinary(), headless: true, args: ['--no-sandbox'] });
}

// Where the 80 x 25 cells are on the page, in CSS pixels.
export function screenBox(page) {
  return page.evaluate(() => {
    const rect = document.querySelector('.xterm-screen').getBoundingClientRect();
    return { x: rect.x, y: rect.y, cellWidth: rect.width / 80, cellHeight: rect.height / 25 };
  });
}

// The colours ("r,g,b") a screenshot of the area shows, a pixel in from
// its edges, so that a neighbouring cell does not count.
export async function pixelsOf(page, area) {
  const clip = {
    x: Math.ceil(area.x) + 1,
    y: Math.ceil(area.y) + 1,
    width: Math.floor(area.width) - 2,
    height: Math.floor(area.height) - 2,
  };
  const png = (await page.screenshot({ clip })).toString('base64');
  return page.evaluate(async (data) => {
    // Decoded here, not fetched: the page's Content-Security-Policy allows
    // no data: fetches.
    const blob = new Blob([Uint8Array.from(atob(data), (c) => c.charCodeAt(0))], { type: 'image/png' });
    const image = await createImageBitmap(blob);
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data: rgba } = context.getImageData(0, 0, image.width, image.height);
    const seen = new Set();
    for (let i = 0; i < rgba.length; i += 4) seen.add(`${rgba[i]},${rgba[i + 1]},${rgba[i + 2]}`);
    return [...seen].sort();
  }, png);
}

// Every control of the page (buttons, inputs, links, the terminal's input)
// in document order: its role and accessible name as Chromium's
// accessibility tree has them, and the text a person sees as its label
// (its <label>, its own text, or what aria-labelledby points to) with
// whether that label is shown.
export async function controlsOf(page) {
  const selector = 'button, input, select, textarea, a[href]';
  const seen = await page.evaluate(
    (all) =>
      [...document.querySelectorAll(all)].map((control) => {
        const by = control.getAttribute('aria-labelledby');
        const label = control.labels?.[0] ?? (by ? document.getElementById(by) : null) ?? control;
        return { label: label.innerText.trim(), shown: label.checkVisibility() };
      }),
    selector,
  );
  const cdp = await page.context().newCDPSession(page);
  const { root } = await cdp.send('DOM.getDocument', { depth: 0 });
  const { nodeIds } = await cdp.send('DOM.querySelectorAll', { nodeId: root.nodeId, selector });
  const named = [];
  for (const nodeId of nodeIds) {
    const { nodes } = await cdp.send('Accessibility.getPartialAXTree', { nodeId, fetchRelatives: false });
    named.push({ role: nodes[0].role?.value ?? '', name: nodes[0].name?.value ?? '' });
  }
  await cdp.detach();
  return named.map((control, i) => ({ ...control, ...seen[i] }));
}
