#!/bin/bash
# logprint's streams and stops as a user meets them: messages kept out of a
# printout on standard output, a closed pipe, a full or closed standard
# output, the log never overwritten by its own printout, escape sequences
# of the log kept from the terminal, Ctrl-C and SIGTERM while a write
# blocks, printer commands that do not read, a log that never ends, and
# logs far larger than the memory the program may use, as a file and as a
# named pipe.
#
# Usage: logprint_streams_test.sh LOGPRINT GOLDEN_DIR
set -u

source "$(dirname "$0")/../support/test_preamble.sh"
source "$(dirname "$0")/logprint_script_support.sh"
start_logprint_script "$1" "$2"
# Another user runs logprint in here in one case.
chmod 0755 "$SCRATCH"

# The golden log, whose printout a pipe holds whole.
small_log() { write_golden_log; }

# A log whose printout is far more than a pipe holds.
large_log() {
  rm -f DOODLIX.LOG
  head -c 3000000 /dev/zero | tr '\0' 'a' > DOODLIX.LOG
}

# Runs a shell command line with $logprint in it, bounded by a time limit so
# that a program that cannot be stopped fails the test instead of hanging;
# sets status and leaves standard output and error in out.txt and err.txt.
run() {
  timeout -s KILL 20 bash -c "$1" >out.txt 2>err.txt
  status=$?
}

# --- The streams: a table of command line, log, status, standard output and
# standard error ("golden" stands for the printout, "" for nothing).
completed=$'\nLog File Completed!\n'
# A log that may not be read is one of another user where the test is root.
as_other_user=""
if ((EUID == 0)); then as_other_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"; fi
stream_cases=(
  "messages to stderr with -^small^\"\$L\" -^0^golden^$completed"
  "messages to stderr with CON^small^\"\$L\" CON^0^golden^$completed"
  "missing log with -^none^\"\$L\" -^2^^"$'\nDOODLIX.LOG Does not Exist!\n'
  "log that may not be read^unreadable^$as_other_user \"\$L\" -^5^^"$'\nDOODLIX.LOG: File access denied.\n'
  "log that is a directory^directory^\"\$L\" -^5^^"$'\nDOODLIX.LOG: File access denied.\n'
  "empty output name^small^LOGPRINT_PRINTER='touch printer_ran' \"\$L\" \"\"^2^^logprint: the output name is empty"$'\n'"Try 'logprint --help'."$'\n'
  "output on an invalid drive^small^\"\$L\" 'X:\\foo'^15^^Runtime error 15: Invalid drive number."$'\n'
  "closed pipe ends quietly^large^\"\$L\" - | head -c 100 >/dev/null; exit \${PIPESTATUS[0]}^141^^"
  "stdout is /dev/full^small^\"\$L\" out.prn >/dev/full^101^^Runtime error 101: Disk write error."$'\n'
  "stdout closed^small^\"\$L\" out.prn >&-^101^^Runtime error 101: Disk write error."$'\n'
  "missing log, stdout closed^none^\"\$L\" out.prn >&-^101^^Runtime error 101: Disk write error."$'\n'
)
for entry in "${stream_cases[@]}"; do
  IFS='^' read -r name log command want_status want_out want_err <<<"$entry"
  # The last field may hold line ends: take it from the entry itself.
  want_err=${entry#*^*^*^*^*^}
  rm -rf DOODLIX.LOG printer_ran
  case $log in
    small) write_golden_log ;;
    large) large_log ;;
    unreadable) write_golden_log && chmod 000 DOODLIX.LOG ;;
    directory) mkdir DOODLIX.LOG ;;
  esac
  run "L='$logprint'; $command"
  [[ $status -eq $want_status ]] || fail "$name: exit status $status, not $want_status"
  if [[ $want_out == golden ]]; then
    cmp -s out.txt "$golden" || fail "$name: standard output is not exactly the printout"
  else
    [[ ! -s out.txt ]] || fail "$name: standard output is not empty"
  fi
  [[ "$(cat err.txt; echo x)" == "${want_err}x" ]] || fail "$name: standard error is '$(cat err.txt)'"
  [[ ! -e printer_ran ]] || fail "$name: the printer command was started"
done
rm -rf DOODLIX.LOG

# --- The log is never the output, by whatever name it is reached.
write_golden_log
cp DOODLIX.LOG original.log
ln -s DOODLIX.LOG link.prn
ln DOODLIX.LOG hard.prn
mkdir sub
for name in DOODLIX.LOG doodlix.log Doodlix.Log ./DOODLIX.LOG "$SCRATCH/DOODLIX.LOG" sub/../DOODLIX.LOG \
  link.prn hard.prn; do
  run "'$logprint' '$name'"
  [[ $status -eq 5 ]] || fail "log as output '$name': exit status $status"
  [[ $(wc -l <err.txt) -eq 1 ]] && grep -qF "$name" err.txt ||
    fail "log as output '$name': not one line naming it: $(cat err.txt)"
  cmp -s DOODLIX.LOG original.log || fail "log as output '$name': the log changed"
  [[ ! -s out.txt ]] || fail "log as output '$name': a message on standard output"
done
rm -f link.prn hard.prn

# --- The log's escape sequences never reach the terminal; a file keeps them.
rm -f DOODLIX.LOG
printf 'a\033]0;title\007b\033[?1049hc\r\x9b\xb2\xcaJ\t\x0c' > DOODLIX.LOG
run "script -qec \"'$logprint' -\" /dev/null"
[[ $status -eq 0 ]] || fail "printout on a terminal: exit status $status"
grep -q 'title' out.txt || fail "printout on a terminal: the text did not arrive"
if LC_ALL=C grep -q $'\033' out.txt; then fail "printout on a terminal: an ESC byte reached it"; fi
run "'$logprint' file.prn"
grep -q $'a\033]0;title\007b\033\\[?1049hc' file.prn || fail "printout in a file: the bytes changed"
run "'$logprint' - | cat"
cmp -s out.txt file.prn || fail "printout into a pipe: the bytes differ from the file's"

# --- Ctrl-C and SIGTERM while a write blocks. Each case: output, the system
# call logprint waits in when the signal comes, signal, exit status. The log
# is large, so the write blocks.
large_log
signal_cases=(
  "a FIFO whose reader does not read^fifo.prn^write^INT^255"
  "a printer command that sleeps and ignores SIGINT^^write^INT^255"
  "SIGTERM into a FIFO whose reader does not read^fifo.prn^write^TERM^143"
  "SIGHUP into a printer that does not read^^write^HUP^129"
)
# The printer command's shell writes its process number (which exec keeps)
# once its trap is set, then stops reading.
export LOGPRINT_PRINTER="trap '' INT; echo \$\$ > '$SCRATCH/printer.pid'; exec sleep 41"
for entry in "${signal_cases[@]}"; do
  IFS='^' read -r name output blocked_in signal want_status <<<"$entry"
  rm -f fifo.prn "$SCRATCH/printer.pid"
  mkfifo fifo.prn
  reader=
  if [[ -n $output ]]; then
    # The test itself holds the FIFO open for reading and never reads it.
    # Read-write, so that this open does not wait for a writer; and before
    # logprint starts, which refuses a FIFO that nobody has open.
    exec {reader}<>fifo.prn
  fi
  # The alarm: timeout passes the signal on, and kills a logprint that
  # cannot be stopped after 20 s.
  timeout -s KILL 20 "$logprint" $output >out.txt 2>err.txt &
  pid=$!
  # The moment the case is about: logprint waits in a write to a FIFO or
  # to a printer command that has set its trap, neither of which reads.
  logprint_pid=$(wait_for_child "$pid") || fail "$name: logprint did not start"
  if [[ -z $output ]]; then
    wait_for_file "$SCRATCH/printer.pid" || fail "$name: the printer command never ran"
  fi
  wait_for_system_call "$logprint_pid" "$blocked_in" || fail "$name: logprint never waited in $blocked_in"
  kill -"$signal" "$pid"
  wait "$pid"
  status=$?
  if [[ -n $reader ]]; then exec {reader}>&-; fi
  [[ $status -eq $want_status ]] || fail "$name: exit status $status, not $want_status"
  if [[ $signal == INT ]]; then
    grep -qxF '^C' out.txt || fail "$name: the break was not reported: $(cat out.txt)"
  fi
  if [[ -z $output ]] && kill -0 "$(<"$SCRATCH/printer.pid")" 2>/dev/null; then
    fail "$name: the printer command was left running"
  fi
done
unset LOGPRINT_PRINTER
# --- A FIFO that nobody reads is refused at once, with the access-denied
# status and a line that says why; nothing waits for a reader.
rm -f fifo.prn
mkfifo fifo.prn
timeout -s KILL 5 "$logprint" fifo.prn >out.txt 2>err.txt
status=$?
[[ $status -eq 5 ]] || fail "a FIFO with no reader: exit status $status, not 5"
grep -qxF "logprint: fifo.prn is a named pipe that nobody reads; nothing is printed" err.txt ||
  fail "a FIFO with no reader: no message: $(cat err.txt)"
# --- Printer commands that end without reading: named, with a non-zero exit.
for log in small large; do
  for printer in "exit 0" "exit 3"; do
    "${log}_log"
    run "LOGPRINT_PRINTER='$printer' '$logprint'"
    [[ $status -ne 0 ]] || fail "printer '$printer', $log log: exit status 0"
    grep -qF "printer command \"$printer\"" err.txt ||
      fail "printer '$printer', $log log: not named: $(cat err.txt)"
    if grep -q 'Log File Completed' out.txt; then fail "printer '$printer': completion shown"; fi
  done
done

# --- A log that never ends stops at the bound its message names, under a
# file size limit as under the default; a log that is a named pipe of
# 300 MB is held in a file without a name in TMPDIR, not in memory, and
# prints whole under 40 MB of address space; a regular log far larger than
# that prints whole too.
mkdir -p spool
export TMPDIR=$SCRATCH/spool
rm -f DOODLIX.LOG
ln -s /dev/zero DOODLIX.LOG
run "ulimit -v 200000 -f 51200; '$logprint' out.prn"
[[ $status -eq 203 ]] || fail "a log that never ends: exit status $status"
grep -q 'DOODLIX.LOG does not end: .* more than 50 MiB, .*(the file size limit)' err.txt ||
  fail "a log that never ends: no clear message: $(cat err.txt)"
rm -f DOODLIX.LOG
mkfifo DOODLIX.LOG
(head -c 300000000 /dev/zero | tr '\0' 'x' > DOODLIX.LOG) &
run "ulimit -v 40000; '$logprint' out.prn"
wait
[[ $status -eq 0 ]] || fail "a named pipe of 300 MB under 40 MB of address space: exit status $status $(cat err.txt)"
[[ $(grep -c $'^x\\{80\\}\r$' out.prn) -eq 3750000 ]] ||
  fail "a named pipe of 300 MB under 40 MB of address space: the printout is not whole"
[[ -z $(ls -A spool) ]] || fail "a named pipe: its spool was left behind: $(ls -A spool)"
unset TMPDIR
rm -f DOODLIX.LOG
head -c 100000000 /dev/zero | tr '\0' 'x' > DOODLIX.LOG
run "ulimit -v 40000; '$logprint' out.prn"
[[ $status -eq 0 ]] || fail "a log of 100 MB under 40 MB of address space: exit status $status $(cat err.txt)"
[[ $(grep -c $'^x\\{80\\}\r$' out.prn) -eq 1250000 ]] ||
  fail "a log of 100 MB under 40 MB of address space: the printout is not whole"

echo "PASS: streams, the log kept, the terminal kept, stops and printers"
