#!/bin/sh
# Installs what the build and the tests need, when it is missing.
# As root through apt-get; otherwise prints the one line to run and stops.
set -e
packages="cmake g++ make pkg-config libncurses-dev ncurses-term libgtest-dev libbenchmark-dev libvterm-dev groff-base man-db dpkg-dev lintian clang clang-format libclang-rt-14-dev mingw-w64 googletest wine wine64 zip unzip screen tmux xterm xvfb xdotool x11-utils xfonts-base emscripten chromium nodejs g++-aarch64-linux-gnu g++-arm-linux-gnueabihf qemu-user-static libncurses-dev:arm64 libncurses-dev:armhf libgtest-dev:arm64 libgtest-dev:armhf libstdc++6:arm64 libstdc++6:armhf"
# The ARM builds' libraries are Debian's packages of those architectures
# (libncurses-dev:arm64, ...), which dpkg takes once it knows them.
new_architectures=""
for architecture in arm64 armhf; do
  dpkg --print-foreign-architectures | grep -qx "$architecture" ||
    new_architectures="$new_architectures $architecture"
done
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
    for architecture in $new_architectures; do
      echo "Run: sudo dpkg --add-architecture $architecture" >&2
    done
    echo "Run: sudo apt-get update && sudo apt-get install -y$missing" >&2
    exit 1
  fi
  for architecture in $new_architectures; do
    dpkg --add-architecture "$architecture"
  done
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
