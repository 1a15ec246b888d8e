#!/usr/bin/env bash
# The README's opening commands, as a newcomer meets them: the install line
# names what .ci/run installs for the build and the tests (CI starts from a
# fresh machine with just that), the test command is the very line CI runs,
# and the command that builds and starts the editor, run as written in a
# copy of the source tree in a real terminal, builds the editor alone and
# starts it.
# Usage: readme_commands.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/../harness/tmux_driver.sh"
source_dir=$(realpath "$1")
readme=$source_dir/README.md ci=$source_dir/.ci/run

# The commands are the code lines of "Start here", in order.
mapfile -t commands < <(sed -n '/^## Start here$/,/^## /p' "$readme" | sed -n 's/^    //p')
((${#commands[@]} == 3)) || fail "Start here has ${#commands[@]} commands, not the install line and two"
install_line=${commands[0]} run_editor=${commands[1]} run_tests=${commands[2]}

[[ $install_line == "apt-get update && apt-get install -y "* ]] ||
  fail "the install line does not update the package lists first: $install_line"
readme_packages=$(tr ' ' '\n' <<<"${install_line#apt-get update && apt-get install -y }" | LC_ALL=C sort)
ci_packages=$(bash -c "source <(sed -n '/^packages=(/,/)/p' '$ci'); printf '%s\\n' \"\${packages[@]}\"" |
  LC_ALL=C sort)
diff -u <(echo "$ci_packages") <(echo "$readme_packages") ||
  fail "the README's install line and the packages of .ci/run differ"
grep -qxF "$run_tests" "$ci" || fail "CI does not run the README's test command: $run_tests"

# The editor's command, in a copy of the tree (never the build under test).
command -v tmux >/dev/null || skip "tmux is not installed (the lists and CI's command agree)"
copy=$SCRATCH/source
mkdir "$copy"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./.cache -cf - . | tar -C "$copy" -xf -
cleanup() { tmux_stop; }
# The build's lines go to the pane, as to the newcomer's terminal, and the
# editor takes it after them.
tmux_start "$copy" "LANG=C.UTF-8 bash -c '$run_editor'; echo \$? >'$SCRATCH/status'; sleep 600"
# The build comes first: bounded by the test's own time limit, not tmux_wait_for's.
for ((i = 0; i < 2400; i++)); do
  [[ $(tmux_screen 2>/dev/null) == *"E D I T O R"* || -s $SCRATCH/status ]] && break
  sleep 0.1
done
[[ $(tmux_screen) == *"E D I T O R"* ]] || { tmux_screen; fail "the editor did not start"; }
tmux_keys F10
wait_for_file "$SCRATCH/status" || { tmux_screen; fail "the editor did not end after F10"; }
[[ $(<"$SCRATCH/status") == 0 ]] || { tmux_screen; fail "the command ended with status $(<"$SCRATCH/status")"; }
[[ -x $copy/build/cfgedit/cfgedit ]] || fail "the command built no editor"
for other in logprint/logprint tests/support/support_tests cfgedit/cfgedit_tests; do
  [[ ! -e $copy/build/$other ]] || fail "the editor's command also built $other"
done
echo "readme_commands: the install line is CI's, CI runs the test command, and the editor's command starts the editor"
