#!/usr/bin/env bash
# The files of examples/: sample.cfg is a configuration in the editor's own
# format, DOODLIX.LOG is what make-sample-log.sh writes, and logprint prints
# the sample log in a scratch folder, each side in its own section.
# Usage: examples.sh EXAMPLES_DIR LOGPRINT
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/common.sh"
examples=$(realpath "$1") logprint=$(realpath "$2")

# The configuration: 17 lines of at most 20 characters, each ended by CR LF
# and nothing after the last; the coded lines hold their codes.
check_sample_cfg() {
  local file=$examples/sample.cfg
  [[ $(tail -c2 "$file" | od -An -tx1 | tr -d ' ') == 0d0a ]] || fail "sample.cfg does not end in CR LF"
  local -a lines
  mapfile -t lines < <(sed 's/\r$//' "$file")
  ((${#lines[@]} == 17)) || fail "sample.cfg has ${#lines[@]} lines, not 17"
  (($(tr -cd '\r' <"$file" | wc -c) == 17)) || fail "a line of sample.cfg does not end in CR LF"
  (($(tr -cd '\n' <"$file" | wc -c) == 17)) || fail "sample.cfg has a line feed inside a line"
  local i
  for i in "${!lines[@]}"; do
    ((${#lines[i]} <= 20)) || fail "line $((i + 1)) of sample.cfg is longer than 20 characters"
    [[ ${lines[i]} =~ ^[[:print:]]+$ ]] || fail "line $((i + 1)) of sample.cfg is not printable text"
  done
  [[ ${lines[0]} == DOODLIX && ${lines[1]} == 1.0 ]] || fail "sample.cfg lacks the DOODLIX 1.0 header"
  [[ ${lines[2]} =~ ^[DHAC]$ ]] || fail "connection type '${lines[2]}' is not one of D, H, A, C"
  [[ ${lines[9]} =~ ^[12]$ ]] || fail "communications port '${lines[9]}' is not 1 or 2"
  [[ ${lines[10]} =~ ^(300|1200|2400)$ ]] || fail "baud rate '${lines[10]}' is not 300, 1200 or 2400"
  for i in 12 13 14 15; do
    ((${#lines[i]} == 1)) || fail "translation character on line $((i + 1)) is not one character"
  done
  [[ ${lines[16]} =~ ^[01]$ ]] || fail "sound '${lines[16]}' is not 1 or 0"
}

check_sample_log() {
  bash "$examples/make-sample-log.sh" "$SCRATCH/fresh.log"
  cmp -s "$SCRATCH/fresh.log" "$examples/DOODLIX.LOG" ||
    fail "examples/DOODLIX.LOG is not what make-sample-log.sh writes; run it again"
  local high
  high=$(od -An -tu1 -v "$examples/DOODLIX.LOG" | tr -s ' ' '\n' | awk '$1 >= 128' | wc -l)
  ((high > 0)) || fail "the sample log has no remote bytes"
}

# What a user does after reading README: copy the log into a scratch folder
# and print it into a file.
check_printout() {
  mkdir "$SCRATCH/try"
  cp "$examples/DOODLIX.LOG" "$SCRATCH/try/"
  (cd "$SCRATCH/try" && "$logprint" printout.txt >../console.txt) || fail "logprint exited with $?"
  grep -q "Log File Completed!" "$SCRATCH/console.txt" || fail "logprint did not report completion"
  local text
  text=$(tr -d '\r' <"$SCRATCH/try/printout.txt")
  local local_part=${text%%R E M O T E*} remote_part=${text#*R E M O T E}
  [[ $local_part == *"L O C A L"* ]] || fail "the printout has no local section before the remote one"
  [[ $local_part == *"Hello Bob, Ann here."* ]] || fail "the local section lacks the corrected line"
  [[ $local_part != *CONNECT* ]] || fail "a remote line stands in the local section"
  [[ $remote_part == *"CONNECT 2400"* && $remote_part == *"NO CARRIER"* ]] ||
    fail "the remote section lacks the remote lines"
  [[ $remote_part != *ATDT* ]] || fail "a local line stands in the remote section"
  (($(tr -cd '\f' <"$SCRATCH/try/printout.txt" | wc -c) == 2)) || fail "the printout does not end each section with a form feed"
}

check_sample_cfg
check_sample_log
check_printout
echo "examples: sample.cfg and DOODLIX.LOG are sound and the sample log prints"
