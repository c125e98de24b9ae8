#!/usr/bin/env bash
# The Linux tarball holds what it should, its programs are linked
# statically, and they run in an empty root: a chroot holding only the
# tarball's files and a terminfo entry runs the walkthrough to the host
# build's HELLO.BAS (the clock's number aside); the pseudo-terminal tests
# draw there with the database in each place the distributions keep it,
# and with none at all.
# Arguments: the tarball, the source folder, the host build's tarvgen, the
# host build's end_to_end_tests_emulated; for another architecture also its
# qemu-user (static) program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

tarball=$1
source_dir=$2
host_tarvgen=$3
pty_tests=$4
qemu=${5:-}
[[ $(id -u) == 0 ]] || skip "chroot needs root"
need_program readelf binutils
need_program chroot coreutils
new_work_folder

name=$(basename "$tarball" .tar.gz)
tar -xzf "$tarball" -C "$work" || fail "cannot unpack $tarball"
files=$work/$name
expected="LICENSE README.txt bin/tarvgen bin/tarvshelf examples/HELLO.TVK examples/tvk.txt examples/walkthrough.txt man/man1/tarvgen.1 man/man1/tarvshelf.1"
found=$(cd "$files" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ' | sed 's/ $//')
[[ $found == "$expected" ]] || fail "the tarball holds"$'\n'"$found"$'\n'"not"$'\n'"$expected"
grep -q "^Tarvik kit [0-9.]* for Linux" "$files/README.txt" || fail "README.txt has no title"

for program in tarvgen tarvshelf; do
  readelf -lW "$files/bin/$program" >"$work/headers" || fail "$program is no ELF file"
  if grep -q 'INTERP' "$work/headers" || readelf -dW "$files/bin/$program" | grep -q NEEDED; then
    fail "$program is not linked statically:"$'\n'"$(readelf -dW "$files/bin/$program" | grep NEEDED)"
  fi
done

# The compiled xterm-256color entry of this machine, for the roots.
entry=$(find /usr/share/terminfo /lib/terminfo /etc/terminfo -path '*/x/xterm-256color' 2>/dev/null | head -n 1)
[[ -n $entry ]] || fail "no xterm-256color terminfo entry on this machine (Debian: ncurses-base)"

# The walkthrough in a root of the tarball's files and the entry alone.
root=$work/root
mkdir -p "$root/usr/share/terminfo/x"
cp -R "$files/." "$root/"
cp "$entry" "$root/usr/share/terminfo/x/"
cp "$source_dir/examples/HELLO.TVK" "$root/"
run=(/bin/tarvgen)
if [[ -n $qemu ]]; then
  cp "$qemu" "$root/qemu"
  run=(/qemu /bin/tarvgen)
fi
status=0
chroot "$root" "${run[@]}" <"$source_dir/examples/walkthrough.txt" >"$work/root.log" 2>&1 || status=$?
[[ $status == 0 ]] || fail "the walkthrough in the empty root ended with $status:"$'\n'"$(cat "$work/root.log")"
mkdir "$work/host"
cp "$source_dir/examples/HELLO.TVK" "$work/host/"
(cd "$work/host" && "$host_tarvgen" <"$source_dir/examples/walkthrough.txt" >"$work/host.log" 2>&1) ||
  fail "the host's walkthrough failed:"$'\n'"$(cat "$work/host.log")"
[[ $(sed -n 2p "$root/HELLO.BAS") =~ ^\'I\.D\.#\ [0-9.E+-]+\ $'\r'$ ]] ||
  fail "the empty root's HELLO.BAS has no I.D. line"
cmp -s <(sed 2d "$root/HELLO.BAS") <(sed 2d "$work/host/HELLO.BAS") ||
  fail "the empty root's HELLO.BAS differs from the host's:"$'\n'"$(diff <(sed 2d "$root/HELLO.BAS") <(sed 2d "$work/host/HELLO.BAS") | cat -A)"
cmp -s "$work/root.log" "$work/host.log" || fail "the empty root's transcript differs from the host's"

# The screen tests in an empty root, once for each place of the database.
launch=$work/launch
mkdir -p "$launch/emulated"
for program in tarvgen tarvshelf; do
  cp "$(dirname "$0")/in_empty_root.sh" "$launch/emulated/$program"
  chmod +x "$launch/emulated/$program"
done
export TARVIK_EMULATED_BUILD=$launch
for place in none usr/share/terminfo lib/terminfo etc/terminfo TERMINFO HOME; do
  printf 'TARVIK_ROOT_FILES=%q\nTARVIK_TERMINFO_ENTRY=%q\nTARVIK_ROOT_QEMU=%q\nTARVIK_TERMINFO_AT=%q\nTARVIK_CHROOT=%q\n' \
    "$files" "$entry" "$qemu" "$place" "$(command -v chroot)" >"$launch/settings"
  status=0
  "$pty_tests" --gtest_brief=1 \
    --gtest_filter='generator_screen.*:librarian_screen.start_screen*' >"$work/pty.log" 2>&1 || status=$?
  [[ $status == 0 ]] ||
    fail "the screen tests in an empty root with terminfo at \"$place\" fail:"$'\n'"$(tail -n 40 "$work/pty.log")"
done
echo "$name runs in an empty root: the walkthrough, and the screen with terminfo anywhere or none"
