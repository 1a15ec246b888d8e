# shellcheck shell=bash
# The start of every shell test (sourced, not run): a scratch folder of its
# own, and one way to fail and one to skip.
#
# $SCRATCH is a fresh folder under $TMPDIR, removed however the script ends.
# A script that has more to undo (a server it started, a package it
# installed) defines a function `cleanup`: it runs on exit, before the
# folder goes, and may be defined again or unset as the script goes on.
#
# The first failure ends the test: `fail MESSAGE` writes "FAIL: MESSAGE" on
# standard error and exits with 1. `skip REASON` writes "SKIP: REASON" and
# exits with 77, which ctest reports as a skipped test.

readonly SKIP=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}

# hold_machine_lock NAME: for a test that changes something the whole machine
# shares (an installed package): waits until no other test on this machine,
# of this checkout or another, holds the lock NAME (a file in /run/lock), and
# holds it until the script ends. Inside one ctest run such a test also
# carries the RESOURCE_LOCK NAME.
hold_machine_lock() {
  local path=/run/lock/cfgedit-tests.$1.lock
  exec {machine_lock}>>"$path" || fail "cannot open the machine's lock $path"
  flock "$machine_lock" || fail "cannot take the machine's lock $path"
}

# The EXIT trap: the script's own clean-up, then the folder; the script's
# exit status stays what it was.
end_test() {
  local status=$?
  if declare -F cleanup >/dev/null; then cleanup || true; fi
  rm -rf "$SCRATCH" || true
  exit "$status"
}

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh).XXXXXX") ||
  fail "cannot make a scratch folder"
trap end_test EXIT
