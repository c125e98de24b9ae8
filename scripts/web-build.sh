#!/bin/sh
# The web build: the two programs as WebAssembly (Debian's emscripten, in
# the CMake folder $1), then the static site in $2: the page, xterm.js from
# the lockfile in web/, the programs and the example files of a first visit.
# Usage: web-build.sh CMAKE_BUILD_DIR SITE_DIR
set -e
build=$1
site=$2
root=$(cd "$(dirname "$0")/.." && pwd)
# emcc runs on Debian's node-acorn whatever node is first on PATH.
export NODE_PATH=/usr/share/nodejs
# TARVIK_WERROR=ON (as make test sets it): a warning fails the build.
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=MinSizeRel "-DTARVIK_WERROR=${TARVIK_WERROR:-OFF}" >/dev/null
cmake --build "$build" -j "${JOBS:-2}" --target tarvgen tarvshelf page_constants
sh "$root/scripts/web-npm.sh"
rm -rf "$site.new"
mkdir -p "$site.new/examples"
# Every file of the page (sw.js is written over last, with the build's hash).
cp "$root"/web/page/* "$site.new/"
# Without its source map line: the map is not shipped.
sed '/^\/\/# sourceMappingURL=/d' "$root/web/node_modules/@xterm/xterm/lib/xterm.mjs" > "$site.new/xterm.mjs"
cp "$root/web/node_modules/@xterm/xterm/css/xterm.css" "$site.new/"
for program in tarvgen tarvshelf; do
  cp "$build/bin/$program.js" "$build/bin/$program.wasm" "$site.new/"
done
cp "$root/examples/tvk.txt" "$root/examples/HELLO.TVK" "$site.new/examples/"
# The screen's size and colours as the programs have them.
node "$build/bin/page_constants.js" > "$site.new/pc_screen.js"
# Smaller JavaScript for every visit, then the manifest's icons and the
# service worker that keeps every file.
node "$root/scripts/web-minify.mjs" "$site.new"
node "$root/scripts/web-offline.mjs" "$site.new" "$root/web/page/sw.js"
rm -rf "$site"
mv "$site.new" "$site"
echo "The page is in $site/ (make web-serve to try it)"
