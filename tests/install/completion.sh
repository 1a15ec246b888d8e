#!/usr/bin/env bash
# The bash completion of both programs, as bash-completion loads it: each
# file defines its function and binds it to its program; the function,
# called as bash calls it, offers the options, cfgedit's configurations
# without their extension and the directories, logprint's devices, files and
# directories, and nothing where the program takes nothing. In a real
# terminal, bash completes a name with blanks typed with a backslash.
# Usage: completion.sh COMPLETION_DIR
set -euo pipefail
source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/../harness/tmux_driver.sh"
completions=$(realpath "$1")

# The folder completed in: configurations in either case, one reached by a
# link, one with a dot in its name, one whose name looks like an option, a
# hidden one, other files, and directories, one named like a configuration.
cd "$SCRATCH"
mkdir sub "my configs" dir.cfg
touch modem.cfg MODEM2.CFG multi.dot.cfg -- -odd.cfg .hidden.cfg notes.txt sub/inner.cfg "my configs/a b.cfg"
ln -s modem.cfg link.cfg

# Each case: name | program | the words after the program, "," between
# them, the last the word being completed | the replies, "," between them.
cases=(
  "cfgedit, nothing typed|cfgedit||MODEM2,dir.cfg,link,modem,my configs,sub"
  "cfgedit, not a name with a dot, which the editor cuts there|cfgedit|mu|"
  "cfgedit, a prefix|cfgedit|mo|modem"
  "cfgedit, the upper case|cfgedit|MO|MODEM2"
  "cfgedit, a directory named like a configuration|cfgedit|dir|dir.cfg"
  "cfgedit, into a directory|cfgedit|sub/|sub/inner"
  "cfgedit, a directory with a blank|cfgedit|my configs/|my configs/a b"
  "cfgedit, no other files|cfgedit|notes|"
  "cfgedit, the options|cfgedit|-|--,--check,--get,--help,--json,--print,--set,--version"
  "cfgedit, one option|cfgedit|--v|--version"
  "cfgedit, the key after --get|cfgedit|--get,p|pause-char,port"
  "cfgedit, the name after --get and its key|cfgedit|--get,port,mo|modem"
  "cfgedit, the keys after --set|cfgedit|--set,baud|baud-rate="
  "cfgedit, a value split at =|cfgedit|--set,connection-type,=,|Alone,Caller,Direct,Host"
  "cfgedit, a value begun|cfgedit|--set,baud-rate,=,1|1200"
  "cfgedit, a pair kept whole|cfgedit|--set,sound=|sound=No,sound=Yes"
  "cfgedit, free text has no words|cfgedit|--set,modem-init,=,|"
  "cfgedit, a name or a key after the pairs|cfgedit|--set,port=1,mo|modem,modem-init-2=,modem-init="
  "cfgedit, a name like an option after --|cfgedit|--,-|-odd"
  "logprint, nothing typed|logprint||.hidden.cfg,CON,LPT1,LPT2,LPT3,MODEM2.CFG,NUL,PRN,dir.cfg,link.cfg,modem.cfg,multi.dot.cfg,my configs,notes.txt,sub"
  "logprint, devices in upper case|logprint|L|LPT1,LPT2,LPT3"
  "logprint, devices in lower case|logprint|n|notes.txt,nul"
  "logprint, devices in mixed case|logprint|Lp|LPT1,LPT2,LPT3"
  "logprint, into a directory|logprint|sub/|sub/inner.cfg"
  "logprint, the options and standard output|logprint|-|-,--,--help,--version"
  "logprint, a name like an option after --|logprint|--,-o|-odd.cfg"
  "logprint, nothing after the output|logprint|out.prn,|"
  "logprint, nothing after the output after --|logprint|--,out.prn,|"
)
for program in cfgedit logprint; do
  [[ -f $completions/$program ]] || fail "no completion file $completions/$program"
done
for entry in "${cases[@]}"; do
  IFS='|' read -r name program words want <<<"$entry"
  got=$(
    # A shell of its own, as bash-completion gives each file: nothing but
    # the file defines the function.
    source "$completions/$program"
    [[ $(complete -p "$program") == "complete -F _$program $program" ]] ||
      fail "$name: the file does not bind _$program to $program"
    IFS=, read -r -a typed <<<"$words"
    if [[ $words == *, || -z $words ]]; then typed+=(""); fi
    COMP_WORDS=("$program" "${typed[@]}")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="${COMP_WORDS[*]}"
    COMP_POINT=${#COMP_LINE}
    "_$program"
    # In any order: bash sorts what it shows.
    if ((${#COMPREPLY[@]})); then printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | paste -sd ,; fi
  )
  [[ $got == "$want" ]] || fail "$name: offered '$got', not '$want'"
done

# bash itself, in a terminal: the word as typed, a blank escaped, becomes
# the name, and a directory gets its slash.
command -v tmux >/dev/null || skip "tmux is not installed (the completion functions passed)"
cleanup() { tmux_stop; }
tmux_start "$SCRATCH" "HISTFILE=/dev/null PS1='bash$ ' bash --norc --noprofile"
tmux_wait_for 'bash$' || fail "bash did not start in tmux"
tmux_keys "source '$completions/cfgedit'; source '$completions/logprint'; clear" Enter
tmux_keys 'cfgedit my\ co' Tab Tab
tmux_wait_for 'cfgedit my\ configs/a\ b' || fail "bash did not complete 'my\\ co' to 'my\\ configs/a\\ b'"
tmux_keys C-u 'logprint s' Tab
tmux_wait_for 'logprint sub/' || fail "bash did not complete 's' to the directory 'sub/'"
echo "completion: both programs complete their options, names and devices"
