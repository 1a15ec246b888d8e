#!/usr/bin/env bash
# cpack -G DEB builds the package; dpkg-deb shows it holds exactly the
# expected files under /usr, owned by root with the usual modes, the
# programs stripped and the repository's changelog, and carries the
# dependencies on the ncursesw runtime and the recommendation of CUPS's lp.
# Usage: deb_contents.sh BUILD_DIR VERSION CHANGELOG
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
build=$1 version=$2 changelog=$3
command -v dpkg-deb >/dev/null || skip "dpkg-deb is not installed (not a Debian system)"

build_package "$build"
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "cfgedit_${version}_$arch.deb" ]] || fail "cpack made $deb, not cfgedit_${version}_$arch.deb"

dpkg-deb --contents "$deb" >"$SCRATCH/contents"
diff -u <(expected_files /usr package) <(awk '$1 !~ /^d/ { sub(/^\./, "", $6); print $6 }' "$SCRATCH/contents" | LC_ALL=C sort) ||
  fail "the package does not hold exactly the expected files"
awk '$2 != "root/root" { bad = 1; print } END { exit bad }' "$SCRATCH/contents" ||
  fail "files of the package are not owned by root"
for program in cfgedit logprint; do
  grep -qE "^-rwxr-xr-x .* \./usr/bin/$program$" "$SCRATCH/contents" || fail "/usr/bin/$program is not mode 755"
done
! awk '$1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--"' "$SCRATCH/contents" | grep -q . ||
  fail "a data file of the package is not mode 644"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == cfgedit ]] || fail "the package is named '$(field Package)'"
[[ $(field Version) == "$version" ]] || fail "the package has version '$(field Version)'"
[[ $(field Architecture) == "$arch" ]] || fail "the package is for '$(field Architecture)'"
[[ $(field Maintainer) == "cfgedit developers" ]] || fail "the maintainer is '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "the package has no description"
# Depends is a comma-separated list; each entry may carry a version.
depends=$(field Depends | tr ',' '\n' | sed -E 's/^ +//; s/ .*//')
for library in libncursesw6 libtinfo6 libc6 libstdc++6; do
  grep -qx "$library" <<<"$depends" || fail "the package does not depend on $library: $(field Depends)"
done
[[ $(field Recommends) == cups-client ]] || fail "the package recommends '$(field Recommends)', not cups-client"
# The changelog is the repository's, whose latest entry is this version.
mkdir "$SCRATCH/unpacked"
dpkg-deb --extract "$deb" "$SCRATCH/unpacked"
gzip -dc "$SCRATCH/unpacked/usr/share/doc/cfgedit/changelog.gz" | cmp -s - "$changelog" ||
  fail "the package's changelog.gz is not cmake/debian/changelog compressed"
[[ $(head -n1 "$changelog") == "cfgedit ($version) "* ]] ||
  fail "the changelog's latest entry is not $version: $(head -n1 "$changelog")"
# Stripped: no symbol table, no debugging sections, no compilers' notes.
for program in cfgedit logprint; do
  sections=$(readelf -SW "$SCRATCH/unpacked/usr/bin/$program")
  for section in .symtab .debug_info .comment; do
    if grep -qF " $section " <<<"$sections"; then fail "/usr/bin/$program keeps its $section section"; fi
  done
done
echo "deb_contents: $(basename "$deb") holds the expected files and dependencies"
