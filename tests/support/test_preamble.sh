# shellcheck shell=bash
# The start of every shell test (sourced, not run): a scratch folder of its
# own, and one way to fail and one to skip.
#
# $SCRATCH is a fresh folder under $TMPDIR, removed however the script ends.
# A script that has more to undo (a server it started, a package it
# installed) defines a function `cleanup`: it runs on exit, before the
# folder goes, and may be defined again or unset as the script goes on.
#
# The first failure ends the test: `fail MESSAGE` writes "FAIL: MESSAGE" on
# standard error and exits with 1. `skip REASON` writes "SKIP: REASON" and
# exits with 77, which ctest reports as a skipped test.

readonly SKIP=77

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

skip() {
  echo "SKIP: $*"
  exit "$SKIP"
}

# The moments a test waits for, each a bounded wait of at most 10 s that
# returns 1 when the moment never comes:
#   wait_for_file PATH              until PATH exists and is not empty
#   wait_for_child PID              until process PID has a child; prints its number
#                                   (returns 1 at once when PID has ended)
#   wait_for_system_call PID NAME   until a thread of process PID waits in the
#                                   system call NAME (openat, write, ...), as a
#                                   test of a signal during that call needs

wait_for_file() {
  local i
  for ((i = 0; i < 1000; i++)); do
    [[ -s $1 ]] && return 0
    sleep 0.01
  done
  return 1
}

wait_for_child() {
  local i children
  for ((i = 0; i < 1000; i++)); do
    [[ -d /proc/$1 ]] || return 1
    read -r children _ <"/proc/$1/task/$1/children" 2>/dev/null
    [[ -n ${children:-} ]] && echo "$children" && return 0
    sleep 0.01
  done
  return 1
}

# The number <sys/syscall.h> gives a system call here, as /proc/PID/syscall
# shows it: the numbers differ from one processor to another.
system_call_number() {
  printf '#include <sys/syscall.h>\nSYS_%s\n' "$1" | "${CXX:-c++}" -E -P -x c++ - 2>/dev/null | tail -n 1
}

wait_for_system_call() {
  local number i call
  number=$(system_call_number "$2")
  [[ $number =~ ^[0-9]+$ ]] || fail "cannot tell the number of the system call $2 (no C++ compiler?)"
  local task
  for ((i = 0; i < 1000; i++)); do
    # A thread that runs shows "running"; one that waits, its call's number.
    # The call may be another thread's than the first (a writer thread).
    for task in /proc/"$1"/task/*/syscall; do
      call=
      read -r call _ <"$task" 2>/dev/null
      [[ ${call:-} == "$number" ]] && return 0
    done
    sleep 0.01
  done
  return 1
}

# hold_machine_lock NAME: for a test that changes something the whole machine
# shares (an installed package): waits until no other test on this machine,
# of this checkout or another, holds the lock NAME (a file in /run/lock), and
# holds it until the script ends. Inside one ctest run such a test also
# carries the RESOURCE_LOCK NAME.
hold_machine_lock() {
  local path=/run/lock/cfgedit-tests.$1.lock
  exec {machine_lock}>>"$path" || fail "cannot open the machine's lock $path"
  flock "$machine_lock" || fail "cannot take the machine's lock $path"
}

# The EXIT trap: the script's own clean-up, then the folder; the script's
# exit status stays what it was.
end_test() {
  local status=$?
  if declare -F cleanup >/dev/null; then cleanup || true; fi
  rm -rf "$SCRATCH" || true
  exit "$status"
}

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/$(basename "$0" .sh).XXXXXX") ||
  fail "cannot make a scratch folder"
trap end_test EXIT
