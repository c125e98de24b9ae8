#!/bin/sh
# The JavaScript (the page, its host library, tests and benchmarks) as Prettier
# (pinned in web/package-lock.json, set in .prettierrc.json) lays it out.
# --check lists each file that differs and fails; --write reformats them.
# Usage: scripts/prettier.sh --check | --write
set -eu
cd "$(dirname "$0")/.."
sh scripts/web-npm.sh
# Every file of the tree but those .gitignore names (build folders, node_modules).
if web/node_modules/.bin/prettier --log-level warn "$@" '**/*.{js,mjs,cjs}'; then
  echo "prettier: every JavaScript file follows .prettierrc.json"
else
  status=$?
  [ "$1" = --check ] && echo "prettier: sh scripts/prettier.sh --write reformats them" >&2
  exit "$status"
fi
