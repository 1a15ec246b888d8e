#!/bin/bash
# The logprint program as a user runs it: the printout on the screen devices,
# NUL, the messages and exit codes, --help and --version.
#
# Usage: logprint_devices_test.sh LOGPRINT GOLDEN_DIR
set -u

source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/logprint_script_support.sh"
start_logprint_script "$1" "$2"

# Runs logprint with the arguments; sets status and leaves stdout and stderr in files.
run() {
  "$logprint" "$@" >"$SCRATCH/stdout" 2>"$SCRATCH/stderr"
  status=$?
}

run
[[ $status -eq 2 ]] || fail "no log: exit status $status"
cmp -s "$SCRATCH/stdout" <(printf '\nDOODLIX.LOG Does not Exist!\n') || fail "no log: wrong message"

write_golden_log
completed=$(printf '\nLog File Completed!\n')
for device in - CON con; do
  run "$device"
  [[ $status -eq 0 ]] || fail "$device: exit status $status"
  cmp -s "$SCRATCH/stdout" "$golden" || fail "$device: standard output is not exactly the printout"
  cmp -s "$SCRATCH/stderr" <(printf '%s\n' "$completed") ||
    fail "$device: the completion message is not on standard error"
done

run NUL
[[ $status -eq 0 ]] || fail "NUL: exit status $status"
cmp -s "$SCRATCH/stdout" <(printf '%s\n' "$completed") || fail "NUL: something other than the message was shown"

run --help
[[ $status -eq 0 ]] || fail "--help: exit status $status"
head -1 "$SCRATCH/stdout" | grep -q '^Usage: logprint' || fail "--help: no usage line"
[[ ! -e ./--help ]] || fail "--help: taken as an output name"

run --version
[[ $status -eq 0 ]] || fail "--version: exit status $status"
grep -Eq '^logprint [0-9]+\.[0-9]+' "$SCRATCH/stdout" || fail "--version: no version line"

run /dev/full
[[ $status -eq 101 ]] || fail "/dev/full: exit status $status"
grep -q 'Runtime error 101' "$SCRATCH/stderr" || fail "/dev/full: no run-time error report"
if grep -q 'Log File Completed!' "$SCRATCH/stdout"; then fail "/dev/full: completion shown"; fi

echo "PASS: devices, messages and exit codes"
