// make web-serve's server (web/serve.mjs) as a browser meets it: bad
// requests answered with 400 while it goes on serving, compression and
// ETags with 304, nothing outside its folder.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { serve } from '../serve.mjs';

let folder;
let server;
const page = '<!doctype html><title>t</title>' + '<p>text that compresses</p>'.repeat(200);
const script = 'export const x = 1;\n'.repeat(500);
before(async () => {
  folder = mkdtempSync(join(tmpdir(), 'serve-test-'));
  mkdirSync(join(folder, 'site'));
  writeFileSync(join(folder, 'site/index.html'), page);
  writeFileSync(join(folder, 'site/page.js'), script);
  writeFileSync(join(folder, 'secret.txt'), 'outside');
  server = await serve(join(folder, 'site'));
});
after(() => {
  server?.close();
  rmSync(folder, { recursive: true, force: true });
});

// One raw request (no client-side decoding): status, headers, body bytes.
function get(path, headers = {}, method = 'GET') {
  return new Promise((done, failed) => {
    const sent = request({ host: '127.0.0.1', port: server.address().port, path, method, headers }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () =>
        done({ status: response.statusCode, headers: response.headers, body: Buffer.concat(parts) }),
      );
    });
    sent.on('error', failed);
    sent.end();
  });
}

test('a bad request is answered with 400 and the server goes on serving', async () => {
  for (const bad of ['/%E0%A4%A', '/%', '/%zz/index.html']) {
    assert.equal((await get(bad)).status, 400, bad);
    const good = await get('/');
    assert.equal(good.status, 200, `after ${bad}`);
    assert.equal(good.body.toString(), page);
  }
  assert.equal((await get('/page.js', {}, 'POST')).status, 405);
  assert.equal((await get('/nosuch.js')).status, 404);
});

test('nothing outside the folder is served', async () => {
  for (const path of ['/../secret.txt', '/%2e%2e/secret.txt', '/..%2fsecret.txt', '/index.html%00']) {
    const { status, body } = await get(path);
    assert.ok(status === 403 || status === 404, `${path}: ${status}`);
    assert.notEqual(body.toString(), 'outside');
  }
});

test('brotli or gzip as the browser takes them, each with an ETag that 304s', async () => {
  const cases = [
    ['gzip, deflate, br', 'br', brotliDecompressSync],
    ['gzip', 'gzip', gunzipSync],
    ['br;q=0, gzip;q=0.5', 'gzip', gunzipSync],
    ['', undefined, (bytes) => bytes],
    ['identity', undefined, (bytes) => bytes],
  ];
  const tags = new Set();
  for (const [accepted, coding, decode] of cases) {
    const first = await get('/page.js', { 'Accept-Encoding': accepted });
    assert.equal(first.status, 200);
    assert.equal(first.headers['content-encoding'], coding, accepted);
    assert.equal(first.headers['content-type'], 'text/javascript');
    assert.equal(decode(first.body).toString(), script);
    if (coding) assert.ok(first.body.length < script.length / 4, `${coding} compresses`);
    const etag = first.headers.etag;
    assert.match(etag, /^"[^"]+"$/);
    tags.add(etag);
    const again = await get('/page.js', { 'Accept-Encoding': accepted, 'If-None-Match': etag });
    assert.equal(again.status, 304, accepted);
    assert.equal(again.body.length, 0);
    assert.equal(again.headers.etag, etag);
  }
  // One ETag per coding; another file's ETag is no match.
  assert.equal(tags.size, 3);
  const other = await get('/', { 'Accept-Encoding': 'gzip' });
  assert.equal((await get('/page.js', { 'Accept-Encoding': 'gzip', 'If-None-Match': other.headers.etag })).status, 200);
});

test('a changed file gets a new ETag, and the old one no longer 304s', async () => {
  const path = join(folder, 'site/changing.js');
  writeFileSync(path, 'export const version = 1;\n');
  const first = await get('/changing.js');
  writeFileSync(path, 'export const version = 22;\n');
  const second = await get('/changing.js', { 'If-None-Match': first.headers.etag });
  assert.equal(second.status, 200);
  assert.equal(second.body.toString(), 'export const version = 22;\n');
  assert.notEqual(second.headers.etag, first.headers.etag);
});
