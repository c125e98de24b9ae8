#!/usr/bin/env bash
# tarvgen in a real xterm of 80 x 24 (enough: row 25 is left out) on a
# headless X server, keys typed by xdotool as a keyboard types them: a file
# name, Ctrl-Left and Ins inside a line, Esc followed at once by a letter,
# and Ctrl-C at a prompt. The BASIC file's bytes and the exit status are
# checked. Then an xterm of 60 x 20: the notice says how to go on, and
# Ctrl-C there ends the program at once with status 0.
#
# Esc followed at once by a letter works because xterm's modifyOtherKeys,
# switched on at start, sends Alt in a form of its own: a lone ESC before a
# letter is Esc.
# Usage: xterm_keys_test.sh TARVGEN
set -u
tarvgen=$(readlink -f "$1")
for tool in Xvfb xterm xdotool xdpyinfo; do
  command -v "$tool" > /dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

work=$(mktemp -d)
xvfb_pid=""
xterm_pid=""
cleanup() {
  [ -n "$xterm_pid" ] && kill "$xterm_pid" 2> /dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
  wait 2> /dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Runs the command given until it succeeds, for at most $1 seconds.
wait_for() {
  local seconds=$1
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.05
  done
}
# What the program wrote to the terminal, as xterm logs it.
log_has() { grep -aqF -- "$1" "$work/xterm.log" 2> /dev/null; }
log_tail() { tail -c 200 "$work/xterm.log" 2> /dev/null | cat -v; }
# The BASIC file's lines after its two header lines, CR LF kept.
file_body() { tail -n +3 "$work/OUT.BAS" 2> /dev/null; }
body_is() { [ "$(file_body | od -An -c)" = "$(printf '%b' "$1" | od -An -c)" ]; }
body_lines() { file_body | grep -c ''; }
# Counted anew at each look (a count passed to wait_for would be the one
# seen before the wait).
body_has_lines() { [ "$(body_lines)" -ge "$1" ]; }
# Keys to the focused window through the XTEST extension (xterm ignores
# events sent to it directly). xdotool types all the words it is given, so
# one command each.
type_text() { DISPLAY=$display xdotool type --delay 20 "$1"; }
press() { DISPLAY=$display xdotool key --delay 0 "$@"; }
# The keys go to the window with the input focus, which a window can take
# only once it is mapped: a window found by its title alone may not be yet
# (the focus request then fails and every key is lost). So the window is
# waited for until it is viewable, and the focus until the server has it.
focus_window() {
  local window
  window=$(timeout 10 env DISPLAY="$display" xdotool search --sync --onlyvisible --name "^$1\$" | head -n 1)
  [ -n "$window" ] || return 1
  timeout 10 env DISPLAY="$display" xdotool windowfocus --sync "$window" mousemove --window "$window" 20 20 || return 1
  [ "$(DISPLAY=$display xdotool getwindowfocus)" = "$window" ]
}

# Xvfb picks a free display itself and says which on the descriptor given.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.err" &
xvfb_pid=$!
wait_for 10 grep -qs '[0-9]' "$work/display" || { echo "FAIL: Xvfb did not start: $(cat "$work/xvfb.err")"; exit 1; }
display=:$(tr -dc 0-9 < "$work/display")
wait_for 10 env DISPLAY="$display" xdpyinfo > /dev/null 2>&1 || { echo "FAIL: no X server on $display"; exit 1; }

# A private home: no resources of the user's change the keys.
HOME=$work DISPLAY=$display LC_ALL=C.UTF-8 xterm -geometry 80x24 -T tarvik-xterm-test \
  -l -lf "$work/xterm.log" \
  -e sh -c 'cd "$1" && "$2"; echo $? > "$1/status"' sh "$work" "$tarvgen" 2> "$work/xterm.err" &
xterm_pid=$!
focus_window tarvik-xterm-test || { echo "FAIL: no focused xterm window: $(cat "$work/xterm.err")"; exit 1; }
wait_for 10 log_has "File name?" || { echo "FAIL: no file name question: $(cat -v "$work/xterm.log")"; exit 1; }

type_text OUT.BAS && press Return
wait_for 10 grep -qs "^'I.D.# " "$work/OUT.BAS" || { echo "FAIL: no header written"; exit 1; }

# Ctrl-Left goes to the start of the word, Ins switches to inserting (a line
# starts in overwrite mode), and the letter goes in before the word.
type_text prnt && press Return && type_text abcd && press ctrl+Left Insert && type_text X && press Return
wait_for 10 body_has_lines 1 || fail "Ctrl-Left: no line written"
body_is 'print "Xabcd"\r\n' || fail "Ctrl-Left: the file holds $(file_body | od -An -c)"

# Esc followed at once by a letter: Esc erases the line, the letter is kept.
type_text junk && press Escape c l s Return
wait_for 10 body_has_lines 2 || fail "Esc then a letter at once: no line written; the terminal got: $(log_tail)"
body_is 'print "Xabcd"\r\ncls\r\n' || fail "Esc then a letter at once: the file holds $(file_body | od -An -c)"

# Ctrl-C at a prompt is the break end; a key after the report ends the
# program. Keys during a report's pause are dropped, and a loaded machine may
# still be in one (a refused line's tone and pause), so Ctrl-C is typed until
# the report shows, then a key until the program is gone.
wait_for 10 sh -c "DISPLAY=$display xdotool key ctrl+c; sleep 0.5; grep -aqF '*Break*' '$work/xterm.log'" ||
  fail "no *Break* after Ctrl-C; the terminal got: $(log_tail)"
wait_for 10 sh -c "DISPLAY=$display xdotool key k; sleep 0.3; test -s '$work/status'" ||
  fail "still running after the break end"
[ "$(cat "$work/status" 2> /dev/null)" = 0 ] || fail "status $(cat "$work/status" 2> /dev/null), not 0"

header_ok() {
  [ "$(head -n 1 "$work/OUT.BAS" | od -An -c)" = "$(printf "'Tarvik_1 compiler version 0.72\r\n" | od -An -c)" ] &&
    sed -n 2p "$work/OUT.BAS" | LC_ALL=C grep -qE "^'I\.D\.# [0-9.E+]+ "$'\r$'
}
header_ok || fail "the header is not its two CR LF lines: $(head -n 2 "$work/OUT.BAS" | od -An -c)"
log_has "needs a terminal" && fail "a notice at 80 x 24"
wait "$xterm_pid" 2> /dev/null
xterm_pid=""

# Too small: the notice, and Ctrl-C as the way out, with no key wait.
rm -f "$work/status" "$work/xterm.log"
HOME=$work DISPLAY=$display LC_ALL=C.UTF-8 xterm -geometry 60x20 -T tarvik-xterm-small \
  -l -lf "$work/xterm.log" \
  -e sh -c 'cd "$1" && "$2"; echo $? > "$1/status"' sh "$work" "$tarvgen" 2> "$work/xterm.err" &
xterm_pid=$!
focus_window tarvik-xterm-small || { echo "FAIL: no focused small xterm window: $(cat "$work/xterm.err")"; exit 1; }
if wait_for 10 log_has "Make it larger, or press Ctrl-C to leave."; then
  log_has "Tarvik needs a terminal of 80 x 24;" || fail "the notice lacks what is needed: $(log_tail)"
  type_text x
  press ctrl+c
  wait_for 10 test -s "$work/status" || fail "still running after Ctrl-C at the notice"
  [ "$(cat "$work/status" 2> /dev/null)" = 0 ] || fail "status $(cat "$work/status" 2> /dev/null) after Ctrl-C at the notice, not 0"
  log_has "Hit any key" && fail "a key wait behind the notice"
else
  fail "no notice in an xterm of 60 x 20: $(log_tail)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "PASS: Ctrl-Left, Ins, Esc then a letter, Ctrl-C in xterm; its notice below 80 x 24"
