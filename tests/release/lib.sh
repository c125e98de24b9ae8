# Shared by the release tests (sourced): a failure with its reason, a skip
# that ctest reports as such, and a scratch folder removed on every way out.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# ctest maps this status to "skipped" (SKIP_RETURN_CODE).
skip() {
  echo "SKIP: $*" >&2
  exit 77
}

need_program() {
  command -v "$1" >/dev/null 2>&1 || fail "$1 is not installed (Debian package: $2)"
}

new_work_folder() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-release.XXXXXX") || fail "cannot make a scratch folder"
  trap 'rm -rf "$work"' EXIT
}

# A manual page as plain ASCII, one paragraph per line: no line breaks of
# its own, no bold or underline, so that texts can be looked for whole.
plain_page() {
  groff -man -Tascii -rLL=4000n -P-c -P-b -P-u -P-o "$1"
}

# Runs of blanks become one, none at either end.
squeeze() {
  sed -E 's/[[:space:]]+/ /g; s/^ //; s/ $//'
}
