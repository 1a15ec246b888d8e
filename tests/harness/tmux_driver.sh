# shellcheck shell=bash
# A program in a private tmux server of one pane of 80 x 25 cells, driven
# from a shell script (sourced, not run). The server reads no user
# configuration (-f /dev/null) and its socket lives in a folder of the
# caller's, so that nothing of the run stays behind once it is removed.
#
#   tmux_start FOLDER COMMAND   the shell line COMMAND in FOLDER, which holds the socket
#   in_tmux ARGUMENT...         any tmux command on that server
#   tmux_keys KEY...            keys by tmux name (F5, Enter, y) into the pane
#   tmux_screen [-e]            the pane's text (-e: with its colours as escape sequences)
#   tmux_query FORMAT           what display-message makes of FORMAT for the pane
#   tmux_wait_for TEXT          waits up to 10 s for TEXT on the pane; else shows
#                               the pane on standard error and returns 1
#   tmux_stop                   ends the server (call it on exit; harmless when none runs)

tmux_start() {
  tmux_socket=$1/tmux-server
  in_tmux new-session -d -s pane -x 80 -y 25 -c "$1" "$2"
}

in_tmux() { tmux -S "$tmux_socket" -f /dev/null "$@"; }

tmux_keys() { in_tmux send-keys -t pane "$@"; }

tmux_screen() { in_tmux capture-pane -p "$@" -t pane; }

tmux_query() { in_tmux display-message -p -t pane "$1"; }

tmux_wait_for() {
  local i
  for ((i = 0; i < 100; i++)); do
    [[ $(tmux_screen 2>/dev/null) == *"$1"* ]] && return 0
    sleep 0.1
  done
  echo "the pane never showed '$1'; it shows:" >&2
  tmux_screen >&2 2>/dev/null || true
  return 1
}

tmux_stop() {
  if [[ -n ${tmux_socket:-} ]]; then in_tmux kill-server 2>/dev/null || true; fi
}
