#!/bin/sh
# Installs what the build and the tests need, when it is missing.
# As root through apt-get; otherwise prints the one line to run and stops.
set -e
packages="cmake g++ make pkg-config libncurses-dev ncurses-term libgtest-dev libbenchmark-dev libvterm-dev groff-base man-db dpkg-dev lintian clang clang-format libclang-rt-14-dev mingw-w64 googletest wine wine64 zip unzip screen tmux xterm xvfb xdotool x11-utils xfonts-base emscripten chromium nodejs"
missing=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
# The web tests' npm packages come through npm, which some Node.js builds
# bring along themselves.
command -v npm >/dev/null 2>&1 || missing="$missing npm"
if [ -n "$missing" ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Run: sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq -o DPkg::Lock::Timeout=900 $missing
fi
# playwright-core, which drives the page's tests, refuses a Node.js before
# 20 (Debian 12's own is 18): said here rather than after the long builds.
if ! node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)'; then
  echo "The page's tests need Node.js 20 or later; node on PATH is $(node --version)" >&2
  exit 1
fi
