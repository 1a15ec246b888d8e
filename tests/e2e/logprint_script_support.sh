# shellcheck shell=bash
# Shared by the logprint scripts (sourced, not run): a scratch folder made
# current, the failures counted, and the log of the golden printout.

# start_logprint_script NAME LOGPRINT GOLDEN_DIR: sets logprint, golden, work.
start_logprint_script() {
  logprint=$(realpath "$2")
  golden="$(realpath "$3")/two_sides_morning.golden"
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work" || exit 1
  export TZ=UTC
  unset LOGPRINT_PRINTER
  failures=0
}

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The two-sided log of the golden printout, last written at 9:05 on 6 March 1988.
write_golden_log() {
  rm -f DOODLIX.LOG
  printf 'Hi\xd9\xef\r\x8dBye' > DOODLIX.LOG
  touch -d '1988-03-06 09:05:00' DOODLIX.LOG
}

# finish SUMMARY: PASS and the summary when nothing failed; the exit status.
finish() {
  [[ $failures -eq 0 ]] && echo "PASS: $*"
  exit $((failures > 0))
}
