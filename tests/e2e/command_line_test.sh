#!/bin/bash
# Both programs' command lines as a user types them: --help and --version,
# unknown options refused before anything is created or the screen taken,
# "--" ending the options and "-" as logprint's standard output.
#
# Usage: command_line_test.sh CFGEDIT LOGPRINT
set -u
source "$(dirname "$0")/../support/test_preamble.sh"

cfgedit=$(realpath "$1")
logprint=$(realpath "$2")

# Runs a program in an empty directory with no terminal (so cfgedit would
# say it needs one if it tried to start); leaves status, out, err, files.
run() {
  rm -rf "$SCRATCH/dir" && mkdir "$SCRATCH/dir"
  (cd "$SCRATCH/dir" && "$@" </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err")
  status=$?
  files=$(cd "$SCRATCH/dir" && ls -A)
}

# name | program | arguments (one string, split at blanks) | status | first line of stdout (regex) | stderr
cases=(
  "cfgedit help|$cfgedit|--help|0|^Usage: cfgedit \[OPTION\]\.\.\. \[NAME\]$|"
  "cfgedit version|$cfgedit|--version|0|^cfgedit [0-9]+\.[0-9]+\.[0-9]+$|"
  "cfgedit help after a name|$cfgedit|MODEM --help|0|^Usage: cfgedit|"
  "cfgedit long bogus|$cfgedit|--bogus|2|^$|cfgedit: unknown option '--bogus'
Try 'cfgedit --help'."
  "cfgedit short option|$cfgedit|-h|2|^$|cfgedit: unknown option '-h'
Try 'cfgedit --help'."
  "logprint help|$logprint|--help|0|^Usage: logprint \[OPTION\]\.\.\. \[OUTPUT\]$|"
  "logprint version|$logprint|--version|0|^logprint [0-9]+\.[0-9]+\.[0-9]+$|"
  "logprint short option|$logprint|-h|2|^$|logprint: unknown option '-h'
Try 'logprint --help'."
  "logprint long bogus|$logprint|--bogus|2|^$|logprint: unknown option '--bogus'
Try 'logprint --help'."
  "logprint unknown after an output|$logprint|out.prn -x|2|^$|logprint: unknown option '-x'
Try 'logprint --help'."
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -d '' name program arguments want_status want_first want_err <<<"$entry"
  want_err=${want_err%$'\n'}
  # shellcheck disable=SC2086 # the arguments are words
  run "$program" $arguments
  [[ $status -eq $want_status ]] || fail "$name: exit status $status, not $want_status"
  first=$(head -1 "$SCRATCH/out")
  [[ $first =~ $want_first ]] || fail "$name: stdout begins '$first'"
  [[ "$(cat "$SCRATCH/err")" == "$want_err" ]] || fail "$name: stderr '$(cat "$SCRATCH/err")'"
  [[ -z $files ]] || fail "$name: created $files"
done

# An unknown option is shown with its control bytes escaped: no byte of it
# reaches the terminal raw.
for program in "$cfgedit" "$logprint"; do
  name=$(basename "$program")
  run "$program" $'-\e]2;X\a\x9b'
  [[ $status -eq 2 ]] || fail "$name with a control sequence: exit status $status"
  shown=$(head -1 "$SCRATCH/err")
  [[ $shown == "$name: unknown option '-\\e]2;X\\a\\x9b'" ]] || fail "$name: stderr '$shown'"
  LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f\x80-\xff]' "$SCRATCH/err" &&
    fail "$name: a control byte reached standard error"
done

# Every usage text names each option on a line of its own and the manual.
for program in "$cfgedit" "$logprint"; do
  run "$program" --help
  for line in '^ +--help ' '^ +--version ' '^ +-- ' "man $(basename "$program")"; do
    grep -Eq -- "$line" "$SCRATCH/out" || fail "$(basename "$program") --help: no line '$line'"
  done
done
run "$cfgedit" --help
grep -q 'F5 save' "$SCRATCH/out" || fail "cfgedit --help: the keys are not listed"

# A usage or version text that cannot be written is a failure, said on
# standard error, never status 0.
for program in "$cfgedit" "$logprint"; do
  for option in --help --version; do
    "$program" "$option" >/dev/full 2>"$SCRATCH/err"
    status=$?
    [[ $status -eq 1 ]] || fail "$(basename "$program") $option >/dev/full: exit status $status"
    grep -q 'write error' "$SCRATCH/err" || fail "$(basename "$program") $option >/dev/full: no message"
  done
done

# "--" ends the options: the name after it is an output file; "-" alone is
# standard output; "--" alone is no file at all.
printf 'Hi\xd9\xef' >"$SCRATCH/DOODLIX.LOG"
in_log_dir() {
  rm -rf "$SCRATCH/dir" && mkdir "$SCRATCH/dir" && cp "$SCRATCH/DOODLIX.LOG" "$SCRATCH/dir/"
  (cd "$SCRATCH/dir" && "$logprint" "$@" </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err")
  status=$?
}
in_log_dir -- -x
[[ $status -eq 0 && -s "$SCRATCH/dir/-x" ]] || fail "logprint -- -x: no printout in the file -x ($status)"
grep -q 'L O C A L' "$SCRATCH/dir/-x" || fail "logprint -- -x: the file -x holds no printout"
in_log_dir -
[[ $status -eq 0 ]] && grep -q 'L O C A L' "$SCRATCH/out" || fail "logprint -: no printout on standard output"
[[ "$(ls -A "$SCRATCH/dir")" == "DOODLIX.LOG" ]] || fail "logprint -: created a file"
in_log_dir -- --help
[[ $status -eq 0 && -s "$SCRATCH/dir/--help" ]] || fail "logprint -- --help: no file --help"

# cfgedit with "--" goes on to start, and so needs a terminal like any start.
run "$cfgedit" -- -x
[[ $status -eq 1 ]] && grep -q 'terminal' "$SCRATCH/err" || fail "cfgedit -- -x: $status $(cat "$SCRATCH/err")"

echo "PASS: command lines"
