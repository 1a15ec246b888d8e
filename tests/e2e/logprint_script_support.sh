# shellcheck shell=bash
# Shared by the logprint scripts (sourced, not run, after the tests'
# preamble): the scratch folder made current, and the log of the golden
# printout.

# start_logprint_script LOGPRINT GOLDEN_DIR: sets logprint and golden.
start_logprint_script() {
  logprint=$(realpath "$1")
  golden="$(realpath "$2")/two_sides_morning.golden"
  cd "$SCRATCH" || fail "cannot enter $SCRATCH"
  export TZ=UTC
  unset LOGPRINT_PRINTER
}

# The two-sided log of the golden printout, last written at 9:05 on 6 March 1988.
write_golden_log() {
  rm -f DOODLIX.LOG
  printf 'Hi\xd9\xef\r\x8dBye' > DOODLIX.LOG
  touch -d '1988-03-06 09:05:00' DOODLIX.LOG
}
