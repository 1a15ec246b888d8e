#!/usr/bin/env bash
# cmake --install into a DESTDIR staging folder, for two prefixes: exactly the
# expected files land under the prefix, the programs run from there, the
# manual pages are the built ones compressed, the changelog the repository's,
# nothing points into the build, and --strip strips as the package does.
# Usage: install_staging.sh BUILD_DIR
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
build=$1
changelog=$(dirname "$0")/../../cmake/debian/changelog

check_prefix() {
  local prefix=$1 stage=$SCRATCH/stage${1//\//_}
  DESTDIR=$stage cmake --install "$build" --prefix "$prefix" >"$SCRATCH/install.log" ||
    { cat "$SCRATCH/install.log"; fail "cmake --install --prefix $prefix failed"; }
  diff -u <(expected_files "$prefix") <(cd "$stage" && find . ! -type d | sed 's/^\.//' | LC_ALL=C sort) ||
    fail "the staging folder for $prefix does not hold exactly the expected files"

  local program page
  for program in cfgedit logprint; do
    [[ -x $stage$prefix/bin/$program ]] || fail "$prefix/bin/$program is not executable"
    check_version "$stage$prefix/bin/$program"
    # An installed program must not look for libraries in the build tree.
    if readelf -d "$stage$prefix/bin/$program" | grep -E 'R(UN)?PATH' | grep -qF "$build"; then
      fail "$prefix/bin/$program keeps a run path into the build tree"
    fi
  done
  for page in cfgedit.1 logprint.1; do
    gzip -dc "$stage$prefix/share/man/man1/$page.gz" | cmp -s - "$build/man/$page" ||
      fail "the installed $page.gz is not the built man/$page compressed"
  done
  gzip -dc "$stage$prefix/share/doc/cfgedit/changelog.gz" | cmp -s - "$changelog" ||
    fail "the installed changelog.gz is not cmake/debian/changelog compressed"
}

# An install with --strip gives the programs as the package has them: no
# symbol table and no compilers' notes; a plain one keeps the symbols.
check_strip() {
  local stage=$SCRATCH/stage_strip program
  DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >"$SCRATCH/install.log" ||
    { cat "$SCRATCH/install.log"; fail "cmake --install --strip failed"; }
  for program in cfgedit logprint; do
    check_version "$stage/usr/bin/$program"
    if readelf -SW "$stage/usr/bin/$program" | grep -qE ' \.(symtab|comment) '; then
      fail "--strip left a symbol table or .comment in $program"
    fi
  done
  readelf -SW "$SCRATCH/stage_usr_local/usr/local/bin/cfgedit" | grep -qF ' .symtab ' ||
    fail "a plain install stripped cfgedit"
}

check_prefix /usr/local
check_prefix /opt/doodlix
check_strip
echo "install_staging: /usr/local and /opt/doodlix staged as expected, and stripped with --strip"
