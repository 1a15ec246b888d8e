#!/bin/bash
# logprint against the byte filters it should keep up with. For random and
# text-like logs of 1 MB and 64 MB (and 512 MB with LOGPRINT_BENCH_LARGE=1):
# the medians of interleaved runs of logprint, tr '\200-\377' '\000-\177',
# dd bs=64k and cat, each writing a new file on the same file system, the
# ratios, and logprint's peak memory. Then start-up on a 1 KB log against
# cat, and 1 MB printed to standard output against the same to a file.
#
# Goals: at most 1.5 x tr and 3 x dd at 64 MB and 512 MB; peak memory under
# 8 MB beside the mapped log; start-up at most 1.5 x cat.
#
# Usage: run.sh LOGPRINT [DIRECTORY]   (DIRECTORY: where the files go; default $TMPDIR or /tmp)
# LOGPRINT_BENCH_RUNS sets the runs per median (default 7).
set -eu

logprint=$(realpath "$1")
runs=${LOGPRINT_BENCH_RUNS:-7}
sizes=(1 64)
if [[ ${LOGPRINT_BENCH_LARGE:-0} == 1 ]]; then sizes+=(512); fi
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/logprint_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

now_us() { echo $(($(date +%s%N) / 1000)); }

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
  if [[ $1 == random ]]; then
    head -c "$2M" /dev/urandom > DOODLIX.LOG
  else
    text_megabyte > one.mb
    for _ in $(seq "$2"); do cat one.mb; done > DOODLIX.LOG
    rm -f one.mb
  fi
  cat DOODLIX.LOG > /dev/null
}

# The commands compared, each writing out.bin anew.
run_one() {
  rm -f out.bin
  case $1 in
    logprint) "$logprint" out.bin > /dev/null ;;
    tr) tr '\200-\377' '\000-\177' < DOODLIX.LOG > out.bin ;;
    dd) dd if=DOODLIX.LOG of=out.bin bs=64k status=none ;;
    cat) cat DOODLIX.LOG > out.bin ;;
  esac
}

programs=(logprint tr dd cat)

# Medians in milliseconds of interleaved runs: one run of each program in
# turn, so that a slow moment of the machine touches all alike.
measure() {
  local -A times=()
  local start
  for _ in $(seq "$runs"); do
    for p in "${programs[@]}"; do
      start=$(now_us)
      run_one "$p"
      times[$p]+="$(($(now_us) - start)) "
    done
  done
  for p in "${programs[@]}"; do
    printf '%s ' "$(tr ' ' '\n' <<<"${times[$p]}" | grep . | median)"
  done
}

peak_memory() {
  if [[ -x /usr/bin/time ]]; then
    /usr/bin/time -f %M "$logprint" out.bin 2>&1 >/dev/null | tail -1
  else
    echo "?"
  fi
}

printf '%-8s %6s %10s %10s %10s %10s %7s %7s %10s\n' log MB logprint_ms tr_ms dd_ms cat_ms x_tr x_dd peak_kB
for kind in random text; do
  for size in "${sizes[@]}"; do
    make_log "$kind" "$size"
    read -r l t d c <<<"$(measure)"
    awk -v k="$kind" -v s="$size" -v l="$l" -v t="$t" -v d="$d" -v c="$c" -v m="$(peak_memory)" \
      'BEGIN { printf "%-8s %6d %10.1f %10.1f %10.1f %10.1f %7.2f %7.2f %10s\n",
               k, s, l / 1000, t / 1000, d / 1000, c / 1000, l / t, l / d, m }'
  done
done

# Start-up: many runs on a 1 KB log, logprint against cat.
head -c 1024 /dev/urandom > DOODLIX.LOG
startup() {  # program
  local start
  start=$(now_us)
  for _ in $(seq 200); do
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
  start=$(now_us); "$logprint" out.bin > /dev/null; to_file+=("$(($(now_us) - start))")
  start=$(now_us); "$logprint" - > out.bin 2> /dev/null; to_stdout+=("$(($(now_us) - start))")
  start=$(now_us); "$logprint" - 2> /dev/null | cat > /dev/null; to_pipe+=("$(($(now_us) - start))")
done
awk -v f="$(printf '%s\n' "${to_file[@]}" | median)" -v s="$(printf '%s\n' "${to_stdout[@]}" | median)" \
  -v p="$(printf '%s\n' "${to_pipe[@]}" | median)" \
  'BEGIN { printf "1 MB text log: to a file %.1f ms, to standard output %.1f ms, through a pipe %.1f ms\n",
           f / 1000, s / 1000, p / 1000 }'
