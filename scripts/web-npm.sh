#!/bin/sh
# Installs web/package-lock.json's packages into web/node_modules when they
# are missing or older than the lockfile: xterm.js for the page, Prettier
# and playwright-core for the checks (the browser is Debian's chromium).
# Usage: scripts/web-npm.sh
set -e
web=$(cd "$(dirname "$0")/../web" && pwd)
if [ ! -f "$web/node_modules/.package-lock.json" ] ||
   [ "$web/package-lock.json" -nt "$web/node_modules/.package-lock.json" ]; then
  (cd "$web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
