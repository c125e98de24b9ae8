// What makes the built page installable and offline: the manifest's two
// icons, drawn here as PNG files (no image tools needed), and sw.js, the
// service worker of web/page/sw.js with this build's content hash and its
// list of files put above it. Run on a built site after every other file
// is in it; running it again after a change gives a new hash.
// Usage: node scripts/web-offline.mjs SITE_DIR SW_TEMPLATE
import { createHash } from 'node:crypto';
import { readdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, relative, sep } from 'node:path';
import { deflateSync } from 'node:zlib';

const [site, template] = process.argv.slice(2);

// CRC-32 as PNG chunks carry it.
const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(bytes) {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const head = Buffer.alloc(8);
  head.writeUInt32BE(data.length, 0);
  head.write(type, 4, 'latin1');
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), data])), 0);
  return Buffer.concat([head, data, crc]);
}
// An RGB image (pixel(x, y) gives [r, g, b]) as a PNG file.
function png(size, pixel) {
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header[8] = 8; // bits per sample
  header[9] = 2; // RGB
  const rows = Buffer.alloc(size * (1 + 3 * size));
  for (let y = 0; y < size; y++) {
    const row = y * (1 + 3 * size); // filter byte 0: none
    for (let x = 0; x < size; x++) rows.set(pixel(x, y), row + 1 + 3 * x);
  }
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(rows, { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// The icon: a "T" and the underline cursor in the PC's colours on its
// blue working screen, on a grid of 8 x 8 cells.
const glyph = ['########', '########', '...##...', '...##...', '...##...', '...##...', '...##...', '...##...'];
const blue = [0x00, 0x00, 0xaa];
const white = [0xff, 0xff, 0xff];
const yellow = [0xff, 0xff, 0x55];
function icon(size) {
  const cell = size / 12; // the glyph in the middle 8 x 8 cells of 12 x 12
  return png(size, (x, y) => {
    const column = Math.floor(x / cell) - 2;
    const row = Math.floor(y / cell) - 1.5;
    const inGlyph = row >= 0 && row < 8 && column >= 0 && column < 8 && glyph[Math.floor(row)][column] === '#';
    if (inGlyph) return white;
    const cursor = y >= size * 0.8 && y < size * 0.86 && x >= size * 0.64 && x < size * 0.82;
    return cursor ? yellow : blue;
  });
}
for (const size of [192, 512]) writeFileSync(join(site, `icon-${size}.png`), icon(size));

function filesOf(folder) {
  return readdirSync(folder).flatMap((name) => {
    const path = join(folder, name);
    return statSync(path).isDirectory() ? filesOf(path) : [path];
  });
}
const files = filesOf(site)
  .map((path) => relative(site, path).split(sep).join('/'))
  .filter((name) => name !== 'sw.js')
  .sort();
// The page is kept as the address it is visited at: its folder.
const urls = files.map((name) => (name === 'index.html' ? './' : name));
const hash = createHash('sha256');
for (const name of files)
  hash
    .update(`${name}\0`)
    .update(readFileSync(join(site, name)))
    .update('\0');
const build = hash.digest('hex').slice(0, 16);
writeFileSync(
  join(site, 'sw.js'),
  `const BUILD = ${JSON.stringify(build)};\nconst FILES = ${JSON.stringify(urls)};\n${readFileSync(template, 'utf8')}`,
);
console.log(`sw.js: build ${build}, ${files.length} files`);
