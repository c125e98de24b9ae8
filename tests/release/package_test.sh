#!/usr/bin/env bash
# The Debian package that cpack makes from the build carries the right
# control fields and files, lintian finds no error or warning in it, and
# both programs run from it: the librarian records a library and the
# generator includes it.
# Arguments: the build folder, the project version; for a cross build also
# its Debian architecture and the emulator command that runs its programs
# (scripts/arm-test.sh: arm64 qemu-aarch64-static -L /).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

build=$1
version=$2
architecture=${3:-$(dpkg --print-architecture)}
emulator=("${@:4}")
need_program cpack cmake
need_program dpkg-deb dpkg
need_program lintian lintian
need_program dpkg-parsechangelog dpkg-dev
new_work_folder

cpack -G DEB -B "$work/package" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 ||
  fail "cpack failed:"$'\n'"$(cat "$work/cpack.log")"
debs=("$work"/package/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}
[[ $(basename "$deb") == "tarvik_${version}_${architecture}.deb" ]] ||
  fail "unexpected package file name $(basename "$deb")"

dpkg-deb -I "$deb" >"$work/info" || fail "dpkg-deb -I cannot read $(basename "$deb")"
field() { dpkg-deb -f "$deb" "$1"; }
expect_field() {
  [[ $(field "$1") == "$2" ]] || fail "control field $1 is \"$(field "$1")\", not \"$2\""
}
expect_field Package tarvik
expect_field Version "$version"
expect_field Maintainer "Tarvik kit developers <tarvik@example.org>"
expect_field Section devel
expect_field Architecture "$architecture"
depends=$(field Depends)
# The C++ run-time is linked into the programs; only the C library and the
# terminal library are shared.
for library in libc6 libtinfo6; do
  [[ ", $depends," =~ ,\ ${library//+/\\+}[\ ,] ]] || fail "Depends does not name $library: $depends"
done
description=$(field Description)
[[ $(head -n 1 <<<"$description") =~ [a-z] && $(wc -l <<<"$description") -ge 2 ]] ||
  fail "Description needs a summary and a paragraph: $description"
if dpkg-deb -c "$deb" | awk '$2 != "root/root"' | grep -q .; then
  fail "files not owned by root/root in the package:"$'\n'"$(dpkg-deb -c "$deb" | awk '$2 != "root/root"')"
fi

root=$work/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
for file in usr/bin/tarvgen usr/bin/tarvshelf; do
  [[ -x $root/$file ]] || fail "/$file is not in the package as a program"
done
# Debian wants the manual pages and the changelog gzipped, the copyright
# file plain.
for file in usr/share/man/man1/tarvgen.1.gz usr/share/man/man1/tarvshelf.1.gz \
  usr/share/doc/tarvik/README.md usr/share/doc/tarvik/examples/tvk.txt \
  usr/share/doc/tarvik/examples/HELLO.TVK usr/share/doc/tarvik/examples/walkthrough.txt \
  usr/share/doc/tarvik/copyright usr/share/doc/tarvik/changelog.gz \
  usr/share/doc/tarvik/docs/images/tarvgen.svg usr/share/doc/tarvik/docs/images/tarvshelf.svg; do
  [[ -f $root/$file ]] || fail "/$file is not in the package"
done
gzip -dc "$root/usr/share/doc/tarvik/changelog.gz" >"$work/changelog" || fail "changelog.gz is no gzip file"
changelog_version=$(dpkg-parsechangelog -l "$work/changelog" -S Version 2>&1) ||
  fail "dpkg-parsechangelog cannot read the changelog: $changelog_version"
[[ $changelog_version == "$version" ]] ||
  fail "the changelog's latest entry is version $changelog_version, the package $version"

# Every error and warning lintian knows of (information tags are allowed).
status=0
lintian --fail-on error,warning --no-tag-display-limit "$deb" >"$work/lintian.log" 2>&1 || status=$?
[[ $status == 0 ]] || fail "lintian complains (status $status):"$'\n'"$(cat "$work/lintian.log")"

# Scripted runs of the packaged programs, each in a folder of its own.
header_is_right() {
  [[ $(sed -n 1p "$1") == "'Tarvik_1 compiler version 0.72"$'\r' ]] || fail "$1: first header line is wrong"
  [[ $(sed -n 2p "$1") =~ ^\'I\.D\.#\ [0-9.E+]+\ $'\r'$ ]] || fail "$1: second header line is wrong"
}

mkdir "$work/first" && cd "$work/first"
status=0
printf 'OUT.BAS\ncls\nsystem\n' | "${emulator[@]}" "$root/usr/bin/tarvgen" >log 2>&1 || status=$?
[[ $status == 0 ]] || fail "the packaged tarvgen ended with status $status:"$'\n'"$(cat log)"
header_is_right OUT.BAS
cmp -s <(tail -n +3 OUT.BAS) <(printf 'cls\r\n') || fail "OUT.BAS does not hold cls after its header"

mkdir "$work/library" && cd "$work/library"
cp "$root/usr/share/doc/tarvik/examples/tvk.txt" .
lines=("cls" "print 1" "print 2" "" "for i = 1 to 3" "print i" "next" "print" "  blanks dropped  " "end")
status=0
{ printf '1\nlib.tvk\n'; printf '%s\n' "${lines[@]}"; printf '2\n'; } |
  "${emulator[@]}" "$root/usr/bin/tarvshelf" >log 2>&1 || status=$?
[[ $status == 0 ]] || fail "the packaged tarvshelf ended with status $status:"$'\n'"$(cat log)"
grep -q '^Exit code 244: 10 lines$' log || fail "tarvshelf did not finish the ten lines:"$'\n'"$(cat log)"
[[ $(grep -c '^2\.Quit$' log) == 2 ]] || fail "tarvshelf did not come back to its start screen:"$'\n'"$(cat log)"
printf '%s\r\n' "cls" "print 1" "print 2" "" "for i = 1 to 3" "print i" "next" "print" "blanks dropped" "end" >expected
cmp -s LIB.TVK expected || fail "LIB.TVK does not hold the ten lines typed"

status=0
printf 'OUT.BAS\ninclude\nlib.tvk\nsystem\n' | "${emulator[@]}" "$root/usr/bin/tarvgen" >log 2>&1 || status=$?
[[ $status == 0 ]] || fail "the packaged tarvgen ended with status $status on include:"$'\n'"$(cat log)"
header_is_right OUT.BAS
cmp -s <(tail -n +3 OUT.BAS) LIB.TVK || fail "the include did not copy the library's ten lines"
echo "the package installs and both programs run from it"
