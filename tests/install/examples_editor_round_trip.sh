#!/usr/bin/env bash
# The sample configuration is exactly what the editor writes: cfgedit, run
# in a real terminal (a private tmux server, 80 x 25), loads sample.cfg, saves
# it again over itself with F5, and the file comes out byte for byte the same.
# Usage: examples_editor_round_trip.sh EXAMPLES_DIR CFGEDIT
set -euo pipefail
source "$(dirname "$0")/common.sh"
examples=$(realpath "$1") cfgedit=$(realpath "$2")
command -v tmux >/dev/null || skip "tmux is not installed"
make_scratch
# The server's socket lives in the scratch directory, so that nothing of the
# run stays behind in /tmp once it is removed.
server=$SCRATCH/tmux-server
trap 'tmux -S "$server" kill-server 2>/dev/null || true; rm -rf "$SCRATCH"' EXIT

in_tmux() { tmux -S "$server" -f /dev/null "$@"; }

# Waits up to 10 s until the pane shows the text $1.
wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    in_tmux capture-pane -p -t run 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  in_tmux capture-pane -p -t run 2>/dev/null || true
  fail "the editor never showed '$1'"
}

cp "$examples/sample.cfg" "$SCRATCH/"
touch -d '2000-01-01 00:00' "$SCRATCH/sample.cfg"
in_tmux new-session -d -s run -x 80 -y 25 -c "$SCRATCH" \
  "LANG=C.UTF-8 '$cfgedit' sample; echo \$? >'$SCRATCH/status'; sleep 30"
wait_for "E D I T O R"
# The first half of the modem string proves the file was loaded at start.
wait_for "AT&F E1 V1 Q0 X4"
in_tmux send-keys -t run F5
wait_for "Enter FileName: sample"
in_tmux send-keys -t run Enter
wait_for "File is Present on Disk, CONTINUE [Y/N]?"
in_tmux send-keys -t run y
sleep 0.3
in_tmux send-keys -t run F10
for ((i = 0; i < 100; i++)); do [[ -s $SCRATCH/status ]] && break; sleep 0.1; done
[[ -s $SCRATCH/status ]] || { in_tmux capture-pane -p -t run; fail "the editor did not end after F10"; }
[[ $(<"$SCRATCH/status") == 0 ]] || fail "the editor ended with status $(<"$SCRATCH/status")"
[[ $(find "$SCRATCH/sample.cfg" -newermt '2000-01-02') ]] || fail "the editor did not write sample.cfg"
cmp "$SCRATCH/sample.cfg" "$examples/sample.cfg" ||
  fail "the editor wrote sample.cfg differently from examples/sample.cfg"
echo "examples_editor_round_trip: the editor writes sample.cfg byte for byte as it stands"
