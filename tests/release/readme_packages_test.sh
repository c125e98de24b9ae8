#!/usr/bin/env bash
# The README's list of the packages that `make test` needs is the list that
# scripts/install-test-deps.sh installs, word for word.
# Argument: the source folder.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

source_dir=$1
installed=$(sed -n 's/^packages="\(.*\)"$/\1/p' "$source_dir/scripts/install-test-deps.sh" | tr ' ' '\n')
[[ -n $installed ]] || fail "no package list read from scripts/install-test-deps.sh"
# The indented block after "`make test`" ... "needs these Debian packages:".
listed=$(awk '/needs these Debian packages:$/ { on = 1; next } on && /^    [a-z]/ { print; next } on && NF { exit }' \
  "$source_dir/README.md" | tr -s ' ' '\n' | sed '/^$/d')
[[ -n $listed ]] || fail "the README lists no packages for make test"
[[ $listed == "$installed" ]] ||
  fail "the README lists"$'\n'"$(tr '\n' ' ' <<<"$listed")"$'\n'"where install-test-deps.sh installs"$'\n'"$(tr '\n' ' ' <<<"$installed")"
echo "the README lists the packages that make test installs"
