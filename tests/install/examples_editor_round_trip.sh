#!/usr/bin/env bash
# The sample configuration is exactly what the editor writes: cfgedit, run
# in a real terminal (a private tmux server, 80 x 25), loads sample.cfg, saves
# it again over itself with F5, and the file comes out byte for byte the same.
# Usage: examples_editor_round_trip.sh EXAMPLES_DIR CFGEDIT
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/../harness/tmux_driver.sh"
source "$(dirname "$0")/common.sh"
examples=$(realpath "$1") cfgedit=$(realpath "$2")
command -v tmux >/dev/null || skip "tmux is not installed"
cleanup() { tmux_stop; }

wait_for() { tmux_wait_for "$1" || fail "the editor never showed '$1'"; }

cp "$examples/sample.cfg" "$SCRATCH/"
touch -d '2000-01-01 00:00' "$SCRATCH/sample.cfg"
tmux_start "$SCRATCH" "LANG=C.UTF-8 '$cfgedit' sample; echo \$? >'$SCRATCH/status'; sleep 30"
wait_for "E D I T O R"
# The first half of the modem string proves the file was loaded at start.
wait_for "AT&F E1 V1 Q0 X4"
tmux_keys F5
wait_for "Enter FileName: sample"
tmux_keys Enter
wait_for "File is Present on Disk, CONTINUE [Y/N]?"
tmux_keys y
# The save is done when the file is new; only then the editor is left.
for ((i = 0; i < 1000; i++)); do [[ $(find "$SCRATCH/sample.cfg" -newermt '2000-01-02') ]] && break; sleep 0.01; done
[[ $(find "$SCRATCH/sample.cfg" -newermt '2000-01-02') ]] || { tmux_screen; fail "the editor did not write sample.cfg"; }
tmux_keys F10
wait_for_file "$SCRATCH/status" || { tmux_screen; fail "the editor did not end after F10"; }
[[ $(<"$SCRATCH/status") == 0 ]] || fail "the editor ended with status $(<"$SCRATCH/status")"
cmp "$SCRATCH/sample.cfg" "$examples/sample.cfg" ||
  fail "the editor wrote sample.cfg differently from examples/sample.cfg"
echo "examples_editor_round_trip: the editor writes sample.cfg byte for byte as it stands"
