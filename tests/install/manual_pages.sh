#!/usr/bin/env bash
# The two manual pages: man --warnings (groff) reports nothing, whatis can
# read their NAME line, each has the sections a reader looks for (OPTIONS
# among them) and its footer names its program, the version being built and
# the date of its entry in the changelog.
# Usage: manual_pages.sh MAN_DIR VERSION CHANGELOG
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
man_dir=$1 version=$2 changelog=$3
command -v man >/dev/null || skip "man is not installed (apt-get install man-db groff)"
command -v groff >/dev/null || skip "groff is not installed (apt-get install groff)"

# The release's date: that of the changelog's latest entry, as YYYY-MM-DD.
signature=$(grep -m1 '^ -- ' "$changelog")
[[ $signature =~ \ \ [A-Z][a-z][a-z],\ ([0-9]+\ [A-Z][a-z][a-z]\ [0-9]{4})\  ]] ||
  fail "the changelog's latest entry has no date: $signature"
release_date=$(LC_ALL=C date -d "${BASH_REMATCH[1]}" +%F)

sections=(NAME SYNOPSIS DESCRIPTION OPTIONS FILES ENVIRONMENT "EXIT STATUS" EXAMPLES "SEE ALSO")
cfgedit_keys=(F1 F2 F3 F4 F5 F6 F7 F10 Esc Up Down Alt+1 Alt+0 Ctrl-C)

check_page() {
  local page=$man_dir/$1 program=${1%.1} section key
  shift
  LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" >"$SCRATCH/page.txt" 2>"$SCRATCH/warnings" ||
    fail "man could not format $page"
  [[ ! -s $SCRATCH/warnings ]] || { cat "$SCRATCH/warnings"; fail "man --warnings complained about $page"; }
  lexgrog "$page" >/dev/null || fail "whatis cannot read the NAME line of $page"
  # The footer names the page's own program, the version and its date.
  grep -qE "^\.TH [A-Z]+ 1 $release_date \"$program $version\"" "$page" ||
    fail "$page does not name $program $version of $release_date in .TH: $(grep '^\.TH' "$page")"
  for section in "${sections[@]}" "$@"; do
    grep -qx "$section" <(col -bx <"$SCRATCH/page.txt") || fail "$page has no section $section"
  done
}

check_page cfgedit.1 KEYS
check_page logprint.1
# Every command key of the editor is the tag (or one of the tags) of an entry
# of its KEYS section. A tag stands at the section's indent of 7; one of up to
# 6 characters shares its line with the entry's text, which starts at column 15.
tags=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$man_dir/cfgedit.1" | col -bx | sed -n '/^KEYS$/,/^FILES$/p' |
       awk '/^       [^ ]/ {
              if (substr($0, 14, 1) == " " && substr($0, 15, 1) != " ") print substr($0, 8, 6)
              else print substr($0, 8)
            }')
for key in "${cfgedit_keys[@]}"; do
  grep -qwF -- "$key" <<<"$tags" || fail "the KEYS section of cfgedit.1 has no entry for $key"
done
echo "manual_pages: both pages format without a warning and have their sections"
