#!/usr/bin/env bash
# A really full disk: a 16 KiB tmpfs of its own (in a private mount
# namespace, where the machine allows one). The generator fills it command by
# command, includes of ten long lines among them, and must stop with "Disk
# full", status 255: every line before whole, every include all ten lines,
# and nothing of the command that did not fit.
# Usage: disk_full_tmpfs_test.sh TARVGEN
set -u
tarvgen=$(readlink -f "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{ echo OUT.BAS; for ((i = 0; i < 20000; i++)); do echo prnt; echo "Hello world"; echo include; echo lib.tvk; done
  echo system; } > "$work/script"
for ((i = 0; i < 10; i++)); do printf 'item%d %0300d\r\n' "$i" 0; done > "$work/LIB.TVK"

# Inside the namespace: mount, run, and copy what is left out before the
# mount goes away with the namespace.
unshare -m bash -c '
  mkdir -p "$1/disk" && mount -t tmpfs -o size=16k tmpfs "$1/disk" || exit 77
  cp "$1/LIB.TVK" "$1/disk/" && cd "$1/disk" && "$2" < "$1/script" > "$1/output"
  echo $? > "$1/status"
  cp OUT.BAS "$1/OUT.BAS"
' _ "$work" "$tarvgen" 2> "$work/unshare.err"
case $? in
  77) echo "SKIP: no private tmpfs here: $(cat "$work/unshare.err")"; exit 77 ;;
esac
[ -f "$work/status" ] || { echo "SKIP: unshare is not allowed here: $(cat "$work/unshare.err")"; exit 77; }

fail() { echo "FAIL: $*"; exit 1; }
[ "$(cat "$work/status")" = 255 ] || fail "status $(cat "$work/status"), not 255"
grep -q "^Disk full in module tarvgen at address [0-9A-F]\{4\}:[0-9A-F]\{4\}$" "$work/output" ||
  fail "no Disk full report: $(tail -c 200 "$work/output")"
size=$(stat -c %s "$work/OUT.BAS")
[ "$size" -gt 8000 ] || fail "only $size bytes were written before the disk was full"
# Header, then whole command lines and whole includes, the file ending with
# a line end: the append that did not fit was cut back.
[ "$(tail -c 2 "$work/OUT.BAS" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "the file ends inside a line"
tail -n +3 "$work/OUT.BAS" | LC_ALL=C awk -v RS='\r\n' '
  { want = (item == 0) ? "print \"Hello world\"" : sprintf("item%d %0300d", item - 1, 0)
    if (item == 0 && $0 ~ /^item0 /) { item = 1; want = sprintf("item%d %0300d", 0, 0) }
    if ($0 != want) exit 1
    if (item > 0) item = (item == 10) ? 0 : item + 1 }
  END { if (item != 0) exit 1 }' ||
  fail "a line other than a whole command line, or an include cut short"
echo "PASS: $size bytes, then Disk full"
