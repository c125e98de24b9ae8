#!/usr/bin/env bash
# The manual pages say what the programs do. Every command word of the
# generator's table, in table order, has its item with the prompts and the
# line texts of its entry; every text either program shows, and every
# run-time error message, is in the page. All of it is read from the
# sources, so a change there fails here until the page follows it.
# Arguments: the source folder, the keyword table dump (keyword_table_dump.cpp).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

source_dir=$1
command -v groff >/dev/null 2>&1 || skip "groff is not installed (Debian package: groff-base)"

sep=$'\037'
dump=$2
[[ -x $dump ]] || fail "$dump (the keyword table dump) is missing"

# One line per table entry: word, prompt, "? " added, before, after, note.
keyword_entries() { "$dump"; }

# The items of the section COMMAND WORDS: tag, then the item's text.
command_items() {
  plain_page "$1" | awk -v sep="$sep" '
    /^COMMAND WORDS$/ { on = 1; next }
    on && /^[^ ]/ { on = 0 }
    !on { next }
    /^       [^ ]/ {
      line = substr($0, 8)
      ++n
      if (match(line, /  +/)) {
        tag[n] = substr(line, 1, RSTART - 1)
        body[n] = substr(line, RSTART + RLENGTH)
      } else {
        tag[n] = line
        body[n] = ""
      }
      next
    }
    n && /^        +[^ ]/ { body[n] = body[n] " " $0 }
    END { for (i = 1; i <= n; ++i) print tag[i] sep body[i] }'
}

# The texts a program shows or compares with, as its sources spell them.
program_texts() {
  {
    grep -hoE '(print_text|read_text|read_number)\("([^"\\]|\\.)*"' "$1"/*.cpp | sed -E 's/^[a-z_]+\("//; s/"$//'
    grep -hoE '[!=]= "([^"\\]|\\.)*"' "$1"/*.cpp | sed -E 's/^[!=]= "//; s/"$//'
    grep -hE '^inline constexpr [^=]* = "([^"\\]|\\.)*";' "$1"/*.h | sed -E 's/^[^"]*"//; s/";$//'
  } | sed -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

error_messages() {
  grep -oE '^ *row\([a-z_]+, [0-9]+, "[^"]*"\)' "$source_dir/support/errors/error_numbers.h" |
    sed -E 's/^[^"]*"//; s/"\)$//'
}

# Every text of the list (one per line) is somewhere in the page.
expect_texts() {
  local page=$1 what=$2 text want whole
  whole=$(plain_page "$page" | tr '\n' ' ' | squeeze)
  while IFS= read -r text; do
    want=$(squeeze <<<"$text")
    [[ -z $want || $whole == *"$want"* ]] || fail "$(basename "$page") lacks the $what \"$want\""
  done
}

check_generator_page() {
  local page=$source_dir/docs/man/tarvgen.1
  local -A body_of=()
  local -a page_order=() table_order=()
  local tag body word prompt question before after note text want count=0

  while IFS=$sep read -r tag body; do
    body_of["$tag"]=$(squeeze <<<"$body")
    page_order+=("$tag")
  done < <(command_items "$page")

  while IFS=$sep read -r word prompt question before after note; do
    count=$((count + 1))
    table_order+=("$word")
    [[ -n ${body_of["$word"]+set} ]] ||
      fail "tarvgen.1 has no item for the command word \"$word\" under COMMAND WORDS"
    body=${body_of["$word"]}
    for text in "$prompt" "$before" "$after" "$note"; do
      want=$(squeeze <<<"$text")
      [[ -z $want || $body == *"$want"* ]] ||
        fail "tarvgen.1, command word \"$word\": \"$want\" is missing; the item reads: $body"
    done
    if [[ $question == true && -z $prompt && $body != *'"? "'* ]]; then
      fail "tarvgen.1, command word \"$word\": its prompt \"? \" is missing; the item reads: $body"
    fi
  done < <(keyword_entries)

  [[ $count -gt 0 ]] || fail "no entries read from the keyword table dump"

  # The words in the page's order, leaving out the other paragraphs.
  local -A is_word=()
  local -a words_in_page=()
  for word in "${table_order[@]}"; do is_word["$word"]=1; done
  for tag in "${page_order[@]}"; do
    [[ -n ${is_word["$tag"]+set} ]] && words_in_page+=("$tag")
  done
  [[ $(printf '%s\n' "${words_in_page[@]}") == $(printf '%s\n' "${table_order[@]}") ]] ||
    fail "tarvgen.1 lists the command words in another order than the table:"$'\n'"$(printf '%s\n' "${words_in_page[@]}")"

  program_texts "$source_dir/tarvgen" | expect_texts "$page" "generator text"
  error_messages | expect_texts "$page" "error message"
}

check_librarian_page() {
  local page=$source_dir/docs/man/tarvshelf.1
  program_texts "$source_dir/tarvshelf" | expect_texts "$page" "librarian text"
  error_messages | expect_texts "$page" "error message"
}

[[ $(error_messages | wc -l) -gt 0 ]] || fail "no error messages read from error_numbers.h"
[[ $(program_texts "$source_dir/tarvshelf" | wc -l) -gt 0 ]] || fail "no texts read from tarvshelf/"
check_generator_page
check_librarian_page
echo "the manual pages cover the keyword table, the programs' texts and the error messages"
