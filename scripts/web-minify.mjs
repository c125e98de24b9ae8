// The site's JavaScript made smaller in place with terser (pinned in
// web/package-lock.json): names shortened, blanks and comments dropped.
// The programs' glue from emscripten and the page's modules; xterm.mjs
// comes minified already. What a visit loads is counted in bench/web/.
// Usage: node scripts/web-minify.mjs SITE_DIR
import { readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { minify } from '../web/node_modules/terser/main.js';

const site = process.argv[2];
for (const name of readdirSync(site).filter((n) => n.endsWith('.js') && n !== 'sw.js')) {
  const path = join(site, name);
  const { code } = await minify(readFileSync(path, 'utf8'), {
    module: true,
    ecma: 2020,
    compress: { passes: 2 },
    mangle: true,
  });
  writeFileSync(path, code);
}
