#!/bin/bash
# logprint against the byte filters it should keep up with. For random and
# text-like logs of 1 MB and 64 MB (and 512 MB and 2 GB with
# LOGPRINT_BENCH_LARGE=1), the medians of interleaved runs of:
#   into a file: logprint, the read-once write-once filter (low_seven_filter,
#     which reads the log once, clears bit 7 and writes it once), tr
#     '\200-\377' '\000-\177', dd bs=64k and cat, each writing a new file on
#     the same file system; the file is removed before the clock starts;
#   into a pipe: logprint - and tr, each read by cat into /dev/null;
#   on one CPU: logprint into a file under taskset -c 0;
# then logprint's peak memory with the log as a file and as a named pipe,
# and the most threads it ran at once. Then start-up on a 1 KB log against
# cat, and 1 MB printed to standard output against the same to a file.
#
# With LOGPRINT_BENCH_BEFORE naming another logprint (main's, say), that one
# runs beside it in the same rounds, and its rows follow.
#
# Goals: into a file at most 2 x dd at 512 MB and 2 GB (beyond it: 1.5 x
# the filter); into a pipe at most 1 x tr; the 64 MB figures no worse than
# before; on one CPU no slower than before; peak memory under 16 MB at any
# size; start-up at most 1.5 x cat.
#
# Usage: run.sh LOGPRINT FILTER [DIRECTORY]
#   FILTER: the built low_seven_filter; DIRECTORY: where the files go
#   (default $TMPDIR or /tmp). LOGPRINT_BENCH_RUNS sets the runs per median
#   (default 5).
set -eu

logprint=$(realpath "$1")
filter=$(realpath "$2")
before=${LOGPRINT_BENCH_BEFORE:+$(realpath "$LOGPRINT_BENCH_BEFORE")}
runs=${LOGPRINT_BENCH_RUNS:-5}
sizes=(1 64)
if [[ ${LOGPRINT_BENCH_LARGE:-0} == 1 ]]; then sizes+=(512 2048); fi
work=$(mktemp -d "${3:-${TMPDIR:-/tmp}}/logprint_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
export TMPDIR=$work

# Microseconds, without starting a process.
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One megabyte of what a session looks like: lines typed on the local side,
# answers from the remote side (bit 7 set), carriage returns, a few
# Backspaces; repeated to the size wanted.
text_megabyte() {
  LC_ALL=C awk 'BEGIN {
    srand(1988); out = 0
    while (out < 1048576) {
      remote = rand() < 0.5; n = 20 + int(rand() * 60); line = ""
      for (i = 0; i < n; i++) {
        c = rand() < 0.18 ? 32 : 97 + int(rand() * 26)
        if (rand() < 0.01) c = 8
        line = line sprintf("%c", remote ? c + 128 : c)
      }
      line = line sprintf("%c", remote ? 141 : 13)
      printf "%s", line; out += n + 1
    }
  }' | head -c 1048576
}

make_log() {  # kind size_mb
  rm -f DOODLIX.LOG
  if [[ $1 == random ]]; then
    head -c "$2M" /dev/urandom > DOODLIX.LOG
  else
    text_megabyte > one.mb
    for _ in $(seq "$2"); do cat one.mb; done > DOODLIX.LOG
    rm -f one.mb
  fi
}

# The commands compared. Each that writes a file writes out.bin, which is
# removed before the clock starts.
run_one() {
  case $1 in
    logprint) "$logprint" out.bin > /dev/null ;;
    before) "$before" out.bin > /dev/null ;;
    filter) "$filter" < DOODLIX.LOG > out.bin ;;
    tr) tr '\200-\377' '\000-\177' < DOODLIX.LOG > out.bin ;;
    dd) dd if=DOODLIX.LOG of=out.bin bs=64k status=none ;;
    cat) cat DOODLIX.LOG > out.bin ;;
    logprint_pipe) "$logprint" - 2> /dev/null | cat > /dev/null ;;
    before_pipe) "$before" - 2> /dev/null | cat > /dev/null ;;
    tr_pipe) tr '\200-\377' '\000-\177' < DOODLIX.LOG | cat > /dev/null ;;
    logprint_cpu0) taskset -c 0 "$logprint" out.bin > /dev/null ;;
    before_cpu0) taskset -c 0 "$before" out.bin > /dev/null ;;
  esac
}

programs=(logprint filter tr dd cat logprint_pipe tr_pipe logprint_cpu0)
if [[ -n $before ]]; then programs+=(before before_pipe before_cpu0); fi

# Medians in microseconds of interleaved runs, one line "program median"
# each: one run of every program in turn, so that a slow moment of the
# machine touches all alike. The log is read once first, so that every run
# finds it in the page cache.
measure() {
  local -A times=()
  local start
  cat DOODLIX.LOG > /dev/null
  for _ in $(seq "$runs"); do
    for p in "${programs[@]}"; do
      rm -f out.bin
      start=$(now_us)
      run_one "$p"
      times[$p]+="$(($(now_us) - start)) "
    done
  done
  rm -f out.bin
  for p in "${programs[@]}"; do
    echo "$p $(tr ' ' '\n' <<<"${times[$p]}" | grep . | median)"
  done
}

# Peak resident memory in kB of one run, with the log as it is or as a
# named pipe fed by cat.
peak_memory() {  # binary file|fifo
  if [[ ! -x /usr/bin/time ]]; then
    echo "?"
    return
  fi
  rm -f out.bin
  if [[ $2 == file ]]; then
    /usr/bin/time -f %M "$1" out.bin 2>&1 >/dev/null | tail -1
  else
    mv DOODLIX.LOG log.file
    mkfifo DOODLIX.LOG
    cat log.file > DOODLIX.LOG &
    /usr/bin/time -f %M "$1" out.bin 2>&1 >/dev/null | tail -1
    wait
    rm -f DOODLIX.LOG
    mv log.file DOODLIX.LOG
  fi
  rm -f out.bin
}

# The most threads one run had at once, looked at every few milliseconds.
most_threads() {  # binary
  rm -f out.bin
  "$1" out.bin > /dev/null &
  local pid=$! most=0 now
  while [[ -d /proc/$pid/task ]]; do
    now=$(find "/proc/$pid/task" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
    ((now > most)) && most=$now
    sleep 0.005
  done
  wait "$pid" || true
  rm -f out.bin
  echo "$most"
}

echo "CPUs this run may use: $(nproc)"
header='%-7s %6s %-9s %9s %9s %9s %9s %9s %6s %6s %6s %9s %9s %7s %9s %9s\n'
row='%-7s %6d %-9s %9.1f %9.1f %9.1f %9.1f %9.1f %6.2f %6.2f %6.2f %9.1f %9.1f %7.2f %9.1f %9s\n'
# shellcheck disable=SC2059
printf "$header" log MB program file_ms filter_ms tr_ms dd_ms cat_ms x_filt x_tr x_dd \
  pipe_ms tr_pipe x_tr_p cpu0_ms peak_kB
for kind in random text; do
  for size in "${sizes[@]}"; do
    make_log "$kind" "$size"
    declare -A m=()
    while read -r p t; do m[$p]=$t; done < <(measure)
    for who in logprint ${before:+before}; do
      binary=$logprint
      [[ $who == before ]] && binary=$before
      peak="$(peak_memory "$binary" file)/$(peak_memory "$binary" fifo)"
      awk -v k="$kind" -v s="$size" -v w="$who" -v l="${m[$who]}" -v f="${m[filter]}" \
        -v t="${m[tr]}" -v d="${m[dd]}" -v c="${m[cat]}" -v p="${m[${who}_pipe]}" \
        -v tp="${m[tr_pipe]}" -v one="${m[${who}_cpu0]}" -v peak="$peak" -v fmt="$row" \
        'BEGIN { printf fmt, k, s, w, l / 1000, f / 1000, t / 1000, d / 1000, c / 1000,
                 l / f, l / t, l / d, p / 1000, tp / 1000, p / tp, one / 1000, peak }'
    done
  done
done
echo "peak_kB: the log as a file / as a named pipe"
echo "threads at once: logprint $(most_threads "$logprint")${before:+, before $(most_threads "$before")}"

# Start-up: many runs on a 1 KB log, logprint against cat.
head -c 1024 /dev/urandom > DOODLIX.LOG
startup() {  # program
  local start
  start=$(now_us)
  for _ in $(seq 200); do
    rm -f out.bin
    if [[ $1 == logprint ]]; then "$logprint" out.bin > /dev/null; else cat DOODLIX.LOG > out.bin; fi
  done
  echo $(($(now_us) - start))
}
startup logprint > /dev/null
lp=() ct=()
for _ in 1 2 3; do lp+=("$(startup logprint)"); ct+=("$(startup cat)"); done
lp_us=$(printf '%s\n' "${lp[@]}" | median)
ct_us=$(printf '%s\n' "${ct[@]}" | median)
awk -v l="$lp_us" -v c="$ct_us" \
  'BEGIN { printf "start-up, 1 KB log: logprint %.2f ms, cat %.2f ms, ratio %.2f (goal: at most 1.5)\n",
           l / 200000, c / 200000, l / c }'

# 1 MB to standard output (a file, and a pipe) against the same to a file.
make_log text 1
to_file=() to_stdout=() to_pipe=()
for _ in $(seq "$runs"); do
  rm -f out.bin
  start=$(now_us); "$logprint" out.bin > /dev/null; to_file+=("$(($(now_us) - start))")
  rm -f out.bin
  start=$(now_us); "$logprint" - > out.bin 2> /dev/null; to_stdout+=("$(($(now_us) - start))")
  start=$(now_us); "$logprint" - 2> /dev/null | cat > /dev/null; to_pipe+=("$(($(now_us) - start))")
done
awk -v f="$(printf '%s\n' "${to_file[@]}" | median)" -v s="$(printf '%s\n' "${to_stdout[@]}" | median)" \
  -v p="$(printf '%s\n' "${to_pipe[@]}" | median)" \
  'BEGIN { printf "1 MB text log: to a file %.1f ms, to standard output %.1f ms, through a pipe %.1f ms\n",
           f / 1000, s / 1000, p / 1000 }'
