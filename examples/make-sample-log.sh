#!/usr/bin/env bash
# Writes the sample connection log DOODLIX.LOG: a short chat in which each
# byte the remote side sent has bit 7 set and each byte typed locally has not.
# Usage: make-sample-log.sh [OUTPUT], by default DOODLIX.LOG beside this script.
set -euo pipefail
export LC_ALL=C
out=${1:-"$(dirname "$0")/DOODLIX.LOG"}

# Writes the bytes of a text with 0 (local) or 128 (remote) added to each.
side() {
  local offset=$1 text=$2 i code
  for ((i = 0; i < ${#text}; i++)); do
    printf -v code '%d' "'${text:i:1}"
    # shellcheck disable=SC2059  # the format is the byte's octal escape
    printf "\\$(printf '%03o' $((code + offset)))"
  done
}
local_side() { side 0 "$1"; }
remote_side() { side 128 "$1"; }
# Alternates one local and one remote byte until both texts are written.
interleave() {
  local mine=$1 theirs=$2 i
  for ((i = 0; i < ${#mine} || i < ${#theirs}; i++)); do
    local_side "${mine:i:1}"
    remote_side "${theirs:i:1}"
  done
}
CR=$'\r'
BS=$'\b'
DLE=$'\x10'  # Ctrl-P, which the log printer takes as a line end

{
  local_side "ATDT 555 0142$CR"
  remote_side "CONNECT 2400$CR"
  local_side "Hello Bob, Ann heer$BS${BS}re.$CR"
  remote_side "Hi Ann! Got your file yesterday.$CR"
  local_side "Good. The new modem settings are in sample.cfg.$DLE"
  remote_side "I will load them tonight.$CR"
  # Both typing at once: the log interleaves the two sides byte by byte.
  interleave "Bye for now.$CR" "See you, Ann.$CR"
  local_side "+++"
  remote_side "NO CARRIER$CR"
} >"$out"
