#!/bin/sh
# The tarball for any Linux of one architecture: the two programs linked
# statically (bin/static/ of a build configured with
# TARVIK_STATIC_PROGRAMS=ON), stripped, their manual pages, a README of its
# own and the example files, in BUILD/tarvik-VERSION-linux-ARCH.tar.gz,
# ARCH as `uname -m` names it. The same sources give the same bytes.
# Usage: linux-tarball.sh BUILD_DIR (run from the source folder)
set -e
build=$(cd "$1" && pwd)
version=$(sed -n 's/^project(tarvik VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
processor=$(sed -n 's/^set(CMAKE_SYSTEM_PROCESSOR "\(.*\)")$/\1/p' \
  "$build"/CMakeFiles/*/CMakeSystem.cmake | head -n 1)
case $processor in
  x86_64 | AMD64 | amd64) arch=x86_64 ;;
  aarch64 | arm64) arch=aarch64 ;;
  arm*) arch=armv7l ;;
  *) echo "linux-tarball.sh: no tarball name for the processor \"$processor\"" >&2; exit 1 ;;
esac
strip=$(sed -n 's/^CMAKE_STRIP:FILEPATH=//p' "$build/CMakeCache.txt")
[ -n "$strip" ] || strip=strip
name="tarvik-$version-linux-$arch"
stage="$build/linux-tarball/$name"
rm -rf "$build/linux-tarball"
mkdir -p "$stage/bin" "$stage/man/man1" "$stage/examples"

for program in tarvgen tarvshelf; do
  [ -x "$build/bin/static/$program" ] ||
    { echo "no $build/bin/static/$program: configure with -DTARVIK_STATIC_PROGRAMS=ON" >&2; exit 1; }
  "$strip" --strip-all -o "$stage/bin/$program" "$build/bin/static/$program"
  cp docs/man/$program.1 "$stage/man/man1/"
done
sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" packaging/linux/README.txt >"$stage/README.txt"
cp LICENSE "$stage/"
cp examples/tvk.txt examples/HELLO.TVK examples/walkthrough.txt "$stage/examples/"

# Owned by root, dated by the latest changelog entry, in name order.
stamp=$(dpkg-parsechangelog -l packaging/debian/changelog -S Timestamp 2>/dev/null || echo 0)
tarball="$build/$name.tar.gz"
(cd "$build/linux-tarball" &&
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" -cf - "$name") |
  gzip -9 -n >"$tarball"
echo "$tarball"
