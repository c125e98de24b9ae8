#!/bin/sh
# Put in the place of a program for the pseudo-terminal tests (as
# emulated/tarvgen and emulated/tarvshelf, by linux_tarball_test.sh): the
# tarball's program started in an empty root, which is the test's own folder
# (so drive C: is still that folder). The root holds the program (and
# qemu-user to run it, for another architecture) and a terminfo database
# only where TARVIK_TERMINFO_AT says:
#   none                 no database at all
#   usr/share/terminfo, lib/terminfo, etc/terminfo
#                        the entry there, and a database without it in
#                        another of these places: a place that is not
#                        searched leaves the terminal unknown (plain text)
#   TERMINFO, HOME       the entry in $TERMINFO, or in ~/.terminfo
# TARVIK_ROOT_FILES is the unpacked tarball, TARVIK_TERMINFO_ENTRY the
# compiled entry to put there, TARVIK_ROOT_QEMU the emulator, if any,
# TARVIK_CHROOT the chroot program (in /usr/sbin, off the harness's PATH). The
# harness starts programs with TERM and PATH alone, so these come from the
# file "settings" in the folder above this script's.
set -e
. "$(dirname "$0")/../settings"
root=$PWD
program=$(basename "$0")
mkdir -p "$root/.tarvik"
cp "$TARVIK_ROOT_FILES/bin/$program" "$root/.tarvik/$program"

entry_at() {
  mkdir -p "$root/$1/x"
  cp "$TARVIK_TERMINFO_ENTRY" "$root/$1/x/"
}
decoy_at() {
  mkdir -p "$root/$1/d"
  printf 'not an entry\n' >"$root/$1/d/decoy"
}
case $TARVIK_TERMINFO_AT in
  none) ;;
  usr/share/terminfo) entry_at usr/share/terminfo; decoy_at etc/terminfo ;;
  lib/terminfo | etc/terminfo) entry_at "$TARVIK_TERMINFO_AT"; decoy_at usr/share/terminfo ;;
  TERMINFO) entry_at .tarvik/terminfo; decoy_at usr/share/terminfo; export TERMINFO=/.tarvik/terminfo ;;
  HOME) entry_at .terminfo; decoy_at usr/share/terminfo; export HOME=/ ;;
  *) echo "in_empty_root.sh: TARVIK_TERMINFO_AT=$TARVIK_TERMINFO_AT" >&2; exit 2 ;;
esac

if [ -n "$TARVIK_ROOT_QEMU" ]; then
  cp "$TARVIK_ROOT_QEMU" "$root/.tarvik/qemu"
  exec "$TARVIK_CHROOT" "$root" /.tarvik/qemu "/.tarvik/$program"
fi
exec "$TARVIK_CHROOT" "$root" "/.tarvik/$program"
