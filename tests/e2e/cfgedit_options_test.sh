#!/bin/bash
# cfgedit's options for scripts as a script runs them: without a terminal
# (standard input from /dev/null, output into files and pipes, TERM unset,
# an environment as bare as cron's), each status and message, and never a
# byte of the screen.
#
# Usage: cfgedit_options_test.sh CFGEDIT SAMPLE_CFG
set -u
source "$(dirname "$0")/../support/test_preamble.sh"

cfgedit=$(realpath "$1")
sample=$(realpath "$2")
work=$SCRATCH/work
mkdir "$work" && cd "$work" || fail "cannot enter $work"

# Runs cfgedit as cron would: no terminal, no TERM, next to nothing in the
# environment; leaves status, out and err.
run() {
  env -i PATH=/usr/bin:/bin "$cfgedit" "$@" </dev/null >"$SCRATCH/out" 2>"$SCRATCH/err"
  status=$?
  out=$(cat "$SCRATCH/out")
  err=$(cat "$SCRATCH/err")
}

expect() {  # what status out err
  [[ $status -eq $2 ]] || fail "$1: status $status, not $2 (stderr: $err)"
  [[ $out == "$3" ]] || fail "$1: stdout '$out', not '$3'"
  [[ $err == "$4" ]] || fail "$1: stderr '$err', not '$4'"
  ! grep -q $'\e' "$SCRATCH/out" "$SCRATCH/err" || fail "$1: an escape sequence was written"
}

cp "$sample" modem.cfg
run --get port modem
expect "--get" 0 "1" ""
run --get sound modem.cfg
expect "--get with .cfg" 0 "Yes" ""

run --set port=2 baud-rate=1200 pause-char=#1 dial-command= modem
expect "--set" 0 "" ""
run --print modem
[[ $status -eq 0 ]] || fail "--print: status $status"
grep -qx 'port=2' "$SCRATCH/out" && grep -qx 'baud-rate=1200' "$SCRATCH/out" &&
  grep -qx 'pause-char=#1' "$SCRATCH/out" && grep -qx 'dial-command=' "$SCRATCH/out" ||
  fail "--print after --set: $out"
[[ $(wc -l <"$SCRATCH/out") -eq 15 ]] || fail "--print: not 15 lines"
[[ $(sed -n 10p modem.cfg) == $'2\r' && $(sed -n 13p modem.cfg) == $'\x01\r' ]] ||
  fail "--set did not write the port and the translation character"
keys=$(cut -d= -f1 "$SCRATCH/out")

# The JSON object has the same keys and values, in the same order.
run --print --json modem
[[ $status -eq 0 ]] || fail "--print --json: status $status"
if command -v python3 >/dev/null; then
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1]))
print("\n".join(k + "=" + v for k, v in d.items()))' "$SCRATCH/out" >"$SCRATCH/from_json" ||
    fail "--print --json is no JSON: $out"
  run --print modem
  diff "$SCRATCH/out" "$SCRATCH/from_json" >/dev/null || fail "--json and --print differ"
fi

# Every key is in the usage text.
run --help
for key in $keys; do
  grep -qw -- "$key" "$SCRATCH/out" || fail "--help does not name the key $key"
done
for option in --print --json --get --set --check; do
  grep -Eq -- "^ +$option( |$)" "$SCRATCH/out" || fail "--help has no line for $option"
done

# One bad value, and nothing is written.
cp modem.cfg before.cfg
run --set sound=no port=3 modem
expect "a bad value" 1 "" "cfgedit: port: '3' is not 1 or 2"
cmp -s modem.cfg before.cfg || fail "a bad value changed the file"

# Usage errors: status 2 and the hint.
hint="Try 'cfgedit --help'."
cases=(
  "an unknown key|--get portt modem|cfgedit: unknown key 'portt'"
  "a missing NAME|--print|cfgedit: missing NAME"
  "a missing KEY|--get|cfgedit: option '--get' requires an argument"
  "options that do not go together|--print --check modem|cfgedit: --print and --check do not go together"
  "--json without --print|--json --get port modem|cfgedit: --json goes with --print only"
  "not KEY=VALUE|--set port modem|cfgedit: 'port' is not KEY=VALUE"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name arguments message <<<"$entry"
  # shellcheck disable=SC2086 # the arguments are words
  run $arguments
  expect "$name" 2 "" "$message
$hint"
done
cmp -s modem.cfg before.cfg || fail "a usage error changed the file"

# A file that cannot be read: its message and its name.
run --print missing
expect "a missing file" 1 "" "cfgedit: missing.cfg: File not found."
run --set port=1 no/such
expect "a missing directory" 1 "" "cfgedit: no/such.cfg: Path not found."
[[ ! -e no ]] || fail "--set made a directory"

# A missing file starts from the built-in settings.
run --set connection-type=host new
expect "--set on a new file" 0 "" ""
[[ $(head -3 new.cfg) == $'DOODLIX\r\n1.0\r\nH\r' && $(wc -c <new.cfg) -eq 59 ]] ||
  fail "the new file is not the blank configuration with H: $(cat -A new.cfg)"

# --check: each problem on standard output, status 1 when there is one.
printf 'DOODLIX\n1.0\nH\n' >unix.cfg
run --check modem new
expect "--check of good files" 0 "" ""
run --check modem unix.cfg missing
expect "--check with problems" 1 \
  "unix.cfg: line 1: line feeds without carriage returns, so Doodlix reads the whole file as one line" \
  "cfgedit: missing.cfg: File not found."
run --set port=1 unix
[[ $status -eq 1 && $(printf 'DOODLIX\n1.0\nH\n') == "$(cat unix.cfg)" ]] ||
  fail "--set rewrote a file with Linux line ends: $err"

# In a pipe, with the output's reader gone early: no hang, no message.
"$cfgedit" --print modem </dev/null 2>"$SCRATCH/err" | head -1 >"$SCRATCH/out"
[[ $(cat "$SCRATCH/out") == "connection-type=Caller" && ! -s $SCRATCH/err ]] ||
  fail "--print into a pipe: $(cat "$SCRATCH/out") $(cat "$SCRATCH/err")"

# Output that cannot be written is a failure.
"$cfgedit" --print modem >/dev/full 2>"$SCRATCH/err" </dev/null
status=$?
[[ $status -eq 1 ]] && grep -q 'write error' "$SCRATCH/err" || fail "--print >/dev/full: $status"

# Standard streams closed, as a careless job may start it: --set saves as
# ever (no file it opens takes the place of a stream, where a message would
# land in it), --get fails, for its value cannot be written.
cp modem.cfg closed.cfg
"$cfgedit" --set hang-up=ATH closed <&- >&- 2>&-
status=$?
[[ $status -eq 0 ]] || fail "--set with closed streams: status $status"
cmp -s <(sed 8d closed.cfg) <(sed 8d modem.cfg) && [[ $(sed -n 8p closed.cfg) == $'ATH\r' ]] ||
  fail "--set with closed streams wrote $(cat -A closed.cfg)"
rm closed.cfg
"$cfgedit" --get baud-rate modem <&- >&- 2>&-
[[ $? -eq 1 ]] || fail "--get with a closed standard output did not fail"
"$cfgedit" --get portt modem <&- >&- 2>&-
[[ $? -eq 2 ]] || fail "a usage error with closed streams"

# No file is left beside the configurations.
[[ $(ls -A | sort | tr '\n' ' ') == "before.cfg modem.cfg new.cfg unix.cfg " ]] ||
  fail "files left: $(ls -A)"
echo "PASS: cfgedit options"
