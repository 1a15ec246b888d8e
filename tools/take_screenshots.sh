#!/usr/bin/env bash
# Takes the pictures of README from a real run: cfgedit runs on the sample
# configuration in a private tmux server of 80 x 25 cells, each screen is
# captured with its colours (capture-pane -e) and turned into SVG.
# Usage: tools/take_screenshots.sh CFGEDIT [OUTPUT_DIR]   (default docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cfgedit=$(realpath "$1")
out=$(realpath "${2:-$root/docs}")
scratch=$(mktemp -d)
# The server's socket lives in the scratch directory, removed at the end.
server=$scratch/tmux-server
trap 'tmux -S "$server" kill-server 2>/dev/null || true; rm -rf "$scratch"' EXIT
mkdir -p "$out"

in_tmux() { tmux -S "$server" -f /dev/null "$@"; }

wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    in_tmux capture-pane -p -t shot | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  echo "the editor never showed '$1'" >&2
  exit 1
}

# Writes the pane as it stands now into $out/$1.svg, with the cursor where
# the terminal shows one.
capture() {
  local name=$1 title=$2 cursor
  sleep 0.3
  cursor=$(in_tmux display-message -p -t shot '#{?cursor_flag,#{cursor_x}#,#{cursor_y},}')
  in_tmux capture-pane -e -p -t shot |
    python3 "$root/tools/ansi_to_svg.py" --title "$title" ${cursor:+--cursor "$cursor"} >"$out/$name.svg"
  echo "wrote $out/$name.svg"
}

cp "$root/examples/sample.cfg" "$scratch/"
in_tmux new-session -d -s shot -x 80 -y 25 -c "$scratch" \
  "LANG=C.UTF-8 '$cfgedit' sample; sleep 30"
# The main screen as the editor starts, the sample loaded.
wait_for "AT&F E1 V1 Q0 X4"
capture cfgedit-main "cfgedit: the main screen at start, sample.cfg loaded"

in_tmux send-keys -t shot F4
wait_for "Continue[Y/N]"
capture cfgedit-load "cfgedit: the load command lists the configurations and asks to continue"
in_tmux send-keys -t shot n
in_tmux send-keys -t shot F10
