# shellcheck shell=bash
# Helpers shared by the install tests (sourced, not run, after the tests'
# preamble, whose fail they use).

# The files an installation under the prefix $1 holds, one a line, sorted;
# with "package" as $2, those of the Debian package, which adds the lintian
# overrides.
expected_files() {
  local prefix=${1%/}
  {
    printf '%s\n' \
      "$prefix/bin/cfgedit" \
      "$prefix/bin/logprint" \
      "$prefix/share/bash-completion/completions/cfgedit" \
      "$prefix/share/bash-completion/completions/logprint" \
      "$prefix/share/doc/cfgedit/changelog.gz" \
      "$prefix/share/doc/cfgedit/examples/DOODLIX.LOG" \
      "$prefix/share/doc/cfgedit/examples/sample.cfg" \
      "$prefix/share/man/man1/cfgedit.1.gz" \
      "$prefix/share/man/man1/logprint.1.gz"
    if [[ ${2:-} == package ]]; then echo "$prefix/share/lintian/overrides/cfgedit"; fi
  } | LC_ALL=C sort
}

# Builds the Debian package of the build folder $1 into $SCRATCH (cpack -G
# DEB) and sets deb to its path.
build_package() {
  cpack --config "$1/CPackConfig.cmake" -G DEB -B "$SCRATCH" >"$SCRATCH/cpack.log" 2>&1 ||
    { cat "$SCRATCH/cpack.log"; fail "cpack -G DEB failed"; }
  deb=$(find "$SCRATCH" -maxdepth 1 -name 'cfgedit_*.deb')
  [[ -f $deb ]] || { ls "$SCRATCH"; fail "cpack made no cfgedit package"; }
}

# Passes when program $1 runs and answers --version with its name and a
# version number on its first line, as command-line programs do.
check_version() {
  local program=$1 name output
  name=$(basename "$program")
  output=$("$program" --version </dev/null) || fail "$program --version exited with $?"
  [[ $(head -n1 <<<"$output") =~ ^$name\ [0-9]+(\.[0-9]+)+$ ]] ||
    fail "$program --version printed '$output', not '$name' and a version number"
}
