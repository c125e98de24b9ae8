#!/usr/bin/env bash
# What the manual pages and the README show is what the programs do: the
# scripted examples of each page's EXAMPLES section run as printed and give
# the output printed under them, and each stated fact below is in its page
# and holds when the programs are run.
# Arguments: the source folder, the tarvgen program, the tarvshelf program.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

source_dir=$1
command -v groff >/dev/null 2>&1 || skip "groff is not installed (Debian package: groff-base)"
new_work_folder
mkdir "$work/bin"
ln -s "$2" "$work/bin/tarvgen"
ln -s "$3" "$work/bin/tarvshelf"
export PATH=$work/bin:$PATH

pages=$source_dir/docs/man
readme=$source_dir/README.md

# A page's whole text on one line: rendered for a manual page, without the
# code quotes for the README.
whole_text() {
  if [[ $1 == *.md ]]; then
    tr -d '`' <"$1" | tr '\n' ' ' | squeeze
  else
    plain_page "$1" | tr '\n' ' ' | squeeze
  fi
}

says() {
  local file=$1 text
  shift
  for text in "$@"; do
    [[ $(whole_text "$file") == *"$text"* ]] || fail "$(basename "$file") does not say: $text"
  done
}

says_not() {
  [[ $(whole_text "$1") != *"$2"* ]] || fail "$(basename "$1") still says: $2"
}

# The paragraphs of the EXAMPLES section that run from a script (a printf
# among their commands), as: a command line starting with "$ ", then the
# lines of its output. Each paragraph ends with a line "%%".
scripted_examples() {
  plain_page "$1" | awk '
    /^EXAMPLES$/ { on = 1; next }
    on && /^[^ ]/ { on = 0 }
    !on { next }
    function flush() {
      if (n && scripted) { for (i = 1; i <= n; ++i) print block[i]; print "%%" }
      n = 0; scripted = 0; joining = 0
    }
    /^$/ { flush(); next }
    {
      line = substr($0, 8)
      if (joining) { sub(/^ +/, "", line); block[n] = block[n] " " line }
      else block[++n] = line
      joining = sub(/ \\$/, "", block[n])
      if (block[n] ~ /^\$ .*printf/) scripted = 1
    }
    END { flush() }'
}

# Runs one paragraph in a folder of its own, every command in one shell, and
# compares each command's output, blanks and carriage returns at the line
# ends aside, with the lines printed under it.
run_example() {
  local page=$1 folder=$2 line count=0 script=""
  mkdir -p "$folder"
  while IFS= read -r line; do
    if [[ $line == '$ '* ]]; then
      count=$((count + 1))
      script+="{ ${line#'$ '}"$'\n'"} >\"\$out/$count\" 2>&1"$'\n'
      : >"$folder.expected.$count"
    else
      printf '%s\n' "$line" >>"$folder.expected.$count"
    fi
  done
  mkdir "$folder.out"
  (cd "$folder" && out=$folder.out bash -c "$script") ||
    fail "$(basename "$page"): an example ends with status $?; it runs:"$'\n'"$script"
  for ((i = 1; i <= count; ++i)); do
    diff <(sed -E 's/[[:space:]]+$//' "$folder.expected.$i") <(sed -E 's/[[:space:]]+$//' "$folder.out/$i") \
      >"$folder.diff" || fail "$(basename "$page"): command $i of the example gives other output:"$'\n'"$(cat "$folder.diff")"
  done
}

examples_run() {
  local page=$1 name=$2 number=0 paragraph=""
  while IFS= read -r line; do
    if [[ $line == %% ]]; then
      number=$((number + 1))
      run_example "$page" "$work/$name.$number" <<<"${paragraph%$'\n'}"
      paragraph=""
    else
      paragraph+="$line"$'\n'
    fi
  done < <(scripted_examples "$page")
  [[ $number -gt 0 ]] || fail "$(basename "$page") shows no scripted example"
}

examples_run "$pages/tarvgen.1" tarvgen
examples_run "$pages/tarvshelf.1" tarvshelf

# The librarian's example says which file "Files:" shows at each pass.
says "$pages/tarvshelf.1" 'The first has an empty line under "Files:"' \
  'the one shown after the tenth line has MYLIB.TVK there, the first and only match'
shown=$(awk 'shown { print; shown = 0 } /^Files:$/ { shown = 1 }' "$work/tarvshelf.1/mylibs/log")
[[ $shown == $'\nMYLIB.TVK' ]] || fail "the librarian example's log shows under Files: $(printf '%q' "$shown")"

# One folder per run of a program.
scratch() {
  folder=$work/run.$((++runs))
  mkdir "$folder"
}
runs=0

# The eight-plus-three rule's plain examples.
for file in "$pages/tarvgen.1" "$readme"; do
  says "$file" 'verylongname opens VERYLONG.NAM' 'myprogram.bas is "Bad file name"'
done
says "$pages/tarvshelf.1" 'verylongname opens VERYLONG.NAM' 'mylibrary.tvk is "Bad file name"'
scratch
printf 'verylongname\nsystem\n' | (cd "$folder" && tarvgen >log 2>&1) || fail "tarvgen verylongname ends with status $?"
[[ -f $folder/VERYLONG.NAM ]] || fail "tarvgen's verylongname made: $(ls "$folder")"
scratch
status=0
printf 'myprogram.bas\nsystem\n' | (cd "$folder" && tarvgen >log 2>&1) || status=$?
[[ $status == 255 ]] && grep -q '^Bad file name in module tarvgen' "$folder/log" ||
  fail "tarvgen's myprogram.bas ends with status $status:"$'\n'"$(cat "$folder/log")"
scratch
printf 'C:\\*.TVK\r\n' >"$folder/tvk.txt"
printf '1\nverylongname\ncls\nquit\n' | (cd "$folder" && tarvshelf >log 2>&1) || fail "tarvshelf verylongname ends with status $?"
[[ -f $folder/VERYLONG.NAM ]] || fail "tarvshelf's verylongname made: $(ls "$folder")"
status=0
printf '1\nmylibrary.tvk\ncls\nquit\n' | (cd "$folder" && tarvshelf >log 2>&1) || status=$?
[[ $status == 255 ]] && grep -q '^Bad file name in module tarvshelf' "$folder/log" ||
  fail "tarvshelf's mylibrary.tvk ends with status $status:"$'\n'"$(cat "$folder/log")"

# tvk.txt made by the printf line shown works; made by echo it does not.
printf_line="printf 'C:\\\\LIBS\\\\*.TVK\\r\\n' > tvk.txt"
says "$pages/tarvshelf.1" "$ $printf_line" 'so echo does not make the file'
says "$readme" "$printf_line" 'not echo'
for maker in "$printf_line" "echo 'C:\\LIBS\\*.TVK' > tvk.txt"; do
  scratch
  mkdir "$folder/LIBS"
  cp "$source_dir/examples/HELLO.TVK" "$folder/LIBS/"
  (cd "$folder" && bash -c "$maker") || fail "cannot run: $maker"
  status=0
  printf '2\n' | (cd "$folder" && tarvshelf >log 2>&1) || status=$?
  if [[ $maker == printf* ]]; then
    [[ $status == 0 ]] && grep -A1 '^Files:$' "$folder/log" | grep -qx HELLO.TVK ||
      fail "tvk.txt by \"$maker\": status $status:"$'\n'"$(cat "$folder/log")"
  else
    [[ $status == 255 ]] && grep -q '^Bad file name in module tarvshelf' "$folder/log" ||
      fail "tvk.txt by \"$maker\": status $status:"$'\n'"$(cat "$folder/log")"
  fi
done

# Number replies: a part of a number is 0, anything else is asked again.
says "$pages/tarvgen.1" \
  'A reply that is only a part of a number is 0: Enter alone, blanks, a sign or a point alone, or an exponent with no digits before it (e, d5).' \
  'letters such as abc, a number followed by more as in 12abc, or a comma as in 1,5, gets "Redo from start"'
says_not "$pages/tarvgen.1" 'without digits'
while IFS='|' read -r reply expected; do
  scratch
  printf 'a.bas\ngoto\n%s\n7\nsystem\n' "$reply" | (cd "$folder" && tarvgen >log 2>&1) ||
    fail "goto with the reply \"$reply\" ends with status $?"
  written=$(tail -n +3 "$folder/A.BAS" | tr -d '\r')
  [[ $written == "Goto  $expected " ]] ||
    fail "goto with the reply \"$reply\" writes \"$written\", not \"Goto  $expected \""
  redo=$(grep -c '^Redo from start$' "$folder/log" || true)
  [[ ($expected == 7 && $redo == 1) || ($expected == 0 && $redo == 0) ]] ||
    fail "goto with the reply \"$reply\" shows Redo from start $redo times"
done <<'EOF'
|0
   |0
+|0
-|0
.|0
e|0
d5|0
abc|7
12abc|7
1,5|7
EOF

# The insert cursor is a block.
for page in "$pages/tarvgen.1" "$pages/tarvshelf.1"; do
  says "$page" 'insert (block cursor)'
  says_not "$page" 'half-block'
  says_not "$page" 'half block'
done
echo "the pages' examples and stated facts hold for the programs"
