#!/usr/bin/env bash
# Takes the pictures of README from a real run: cfgedit runs on the sample
# configuration in a private tmux server of 80 x 25 cells, each screen is
# captured with its colours (capture-pane -e) and turned into SVG.
# Usage: tools/take_screenshots.sh CFGEDIT [OUTPUT_DIR]   (default docs/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cfgedit=$(realpath "$1")
out=$(realpath "${2:-$root/docs}")
source "$root/tests/harness/tmux_driver.sh"
scratch=$(mktemp -d)
trap 'tmux_stop; rm -rf "$scratch"' EXIT
mkdir -p "$out"

# Writes the pane as it stands now into $out/$1.svg, with the cursor where
# the terminal shows one.
capture() {
  local name=$1 title=$2 cursor
  sleep 0.3
  cursor=$(tmux_query '#{?cursor_flag,#{cursor_x}#,#{cursor_y},}')
  tmux_screen -e |
    python3 "$root/tools/ansi_to_svg.py" --title "$title" ${cursor:+--cursor "$cursor"} >"$out/$name.svg"
  echo "wrote $out/$name.svg"
}

cp "$root/examples/sample.cfg" "$scratch/"
tmux_start "$scratch" "LANG=C.UTF-8 '$cfgedit' sample; sleep 30"
# The main screen as the editor starts, the sample loaded.
tmux_wait_for "AT&F E1 V1 Q0 X4"
capture cfgedit-main "cfgedit: the main screen at start, sample.cfg loaded"

tmux_keys F4
tmux_wait_for "Continue[Y/N]"
capture cfgedit-load "cfgedit: the load command lists the configurations and asks to continue"
tmux_keys n
tmux_keys F10
