// A plain static server for build-web/ on 127.0.0.1, on a free port (or
// the one given), for trying the page and for its tests. It answers as a
// static host would: gzip or brotli where the browser takes it, an ETag
// with 304 for a copy that is still current, 400 for a request it cannot
// read (and it goes on serving). No special headers are needed.
// Usage: node serve.mjs FOLDER [PORT]
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { brotliCompressSync, gzipSync, constants as zlib } from 'node:zlib';
import { pathToFileURL } from 'node:url';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript',
  '.mjs': 'text/javascript',
  '.css': 'text/css',
  '.wasm': 'application/wasm',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
// Already compressed: sent as they are.
const stored = new Set(['.png']);

// Each file as last read: its bytes, ETag and compressed forms, made once
// for each change of the file.
const files = new Map();
async function fileOf(path) {
  const { mtimeMs, size } = await stat(path);
  const known = files.get(path);
  if (known && known.mtimeMs === mtimeMs && known.size === size) return known;
  const body = await readFile(path);
  const tag = createHash('sha256').update(body).digest('base64url').slice(0, 22);
  const file = { mtimeMs, size, body, tag, forms: new Map() };
  files.set(path, file);
  return file;
}

// The coding the browser takes that serves it best: br, then gzip.
function codingFor(accepted = '') {
  const taken = new Map();
  for (const part of accepted.split(',')) {
    const [name, ...parameters] = part.trim().toLowerCase().split(';');
    const q = parameters.map((p) => p.trim()).find((p) => p.startsWith('q='));
    taken.set(name, q ? Number(q.slice(2)) : 1);
  }
  const weight = (name) => taken.get(name) ?? taken.get('*') ?? 0;
  return ['br', 'gzip'].find((name) => weight(name) > 0) ?? null;
}

function formOf(file, coding) {
  if (!file.forms.has(coding)) {
    file.forms.set(
      coding,
      coding === 'br'
        ? brotliCompressSync(file.body, { params: { [zlib.BROTLI_PARAM_QUALITY]: 9 } })
        : gzipSync(file.body, { level: 9 }),
    );
  }
  return file.forms.get(coding);
}

// Whether If-None-Match names this ETag (weak or strong, or "*").
function stillCurrent(header, etag) {
  if (!header) return false;
  return header.split(',').some((given) => {
    const tag = given.trim().replace(/^W\//, '');
    return tag === '*' || tag === etag;
  });
}

async function answer(root, request, response) {
  if (request.method !== 'GET' && request.method !== 'HEAD') {
    response.writeHead(405, { Allow: 'GET, HEAD' }).end();
    return;
  }
  let path;
  try {
    path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  } catch {
    // A malformed escape (%E0%A4%A) or address.
    response.writeHead(400, { 'Content-Type': 'text/plain' }).end('bad request');
    return;
  }
  const file = normalize(join(root, path.endsWith('/') ? `${path}index.html` : path));
  if (path.includes('\0') || (file !== root && !file.startsWith(root + sep))) {
    response.writeHead(403).end();
    return;
  }
  let found;
  try {
    found = await fileOf(file);
  } catch {
    response.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found');
    return;
  }
  const extension = extname(file);
  const coding = stored.has(extension) ? null : codingFor(request.headers['accept-encoding']);
  // Each coding is a representation of its own, with an ETag of its own.
  const etag = `"${found.tag}${coding ? `-${coding}` : ''}"`;
  const headers = {
    'Content-Type': types[extension] || 'application/octet-stream',
    'Cache-Control': 'no-cache',
    ETag: etag,
    Vary: 'Accept-Encoding',
  };
  if (stillCurrent(request.headers['if-none-match'], etag)) {
    response.writeHead(304, headers).end();
    return;
  }
  const body = coding ? formOf(found, coding) : found.body;
  if (coding) headers['Content-Encoding'] = coding;
  headers['Content-Length'] = body.length;
  response.writeHead(200, headers);
  response.end(request.method === 'HEAD' ? undefined : body);
}

export function serve(folder, port = 0) {
  const root = resolve(folder);
  const server = createServer((request, response) => {
    // One request that goes wrong is answered and the server goes on.
    answer(root, request, response).catch((error) => {
      console.error(`serve: ${request.url}: ${error}`);
      if (!response.headersSent) response.writeHead(500);
      response.end();
    });
  });
  return new Promise((started) => server.listen(port, '127.0.0.1', () => started(server)));
}

if (process.argv[1] && import.meta.url === pathToFileURL(resolve(process.argv[1])).href) {
  const server = await serve(process.argv[2] || 'build-web', Number(process.argv[3] || 0));
  console.log(`Serving ${process.argv[2] || 'build-web'} at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
