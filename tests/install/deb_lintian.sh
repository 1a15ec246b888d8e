#!/usr/bin/env bash
# lintian, Debian's package checker, on the package cpack builds, with every
# check it has (--pedantic, and the informational ones, -I): it finds nothing
# but the two tags that wait for the maintainers' decision, a copyright file
# (the licence) and a maintainer address, and the override for the editor's
# own label "ESCcape" is used, not stale.
# Usage: deb_lintian.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
build=$1
command -v lintian >/dev/null || skip "lintian is not installed (apt-get install lintian)"

build_package "$build"
# lintian's own status tells only whether it found errors; the tags it
# names are what counts. Its warning about running as root is no tag.
# Its temporary files, some of which it leaves behind, go in the scratch folder.
mkdir "$SCRATCH/tmp"
TMPDIR=$SCRATCH/tmp lintian --pedantic -I --show-overrides "$deb" >"$SCRATCH/lintian.txt" 2>"$SCRATCH/lintian.err" ||
  true
cat "$SCRATCH/lintian.txt"
if grep -v 'running with root privileges' "$SCRATCH/lintian.err" | grep -q .; then
  cat "$SCRATCH/lintian.err"
  fail "lintian could not check the package"
fi
tags=$(awk '$1 ~ /^[EWIPX]:$/ { print $3 }' "$SCRATCH/lintian.txt" | LC_ALL=C sort -u)
[[ $tags == $'malformed-contact\nno-copyright-file' ]] ||
  fail "lintian reports more than the maintainer's address and the copyright file: $tags"
grep -qE '^O: cfgedit: spelling-error-in-binary ESCcape ' "$SCRATCH/lintian.txt" ||
  fail "the override for the label ESCcape is not used"
echo "deb_lintian: only the copyright file and the maintainer's address are left to decide"
