#!/bin/bash
# logprint on a 64 MB log of random bytes (both sides, every editing
# character) printed to a file, against cat copying the same log to the same
# disk. Reports the time ratio (goal: at most 2) and logprint's peak memory
# as a ratio to the log size (goal: at most 3).
#
# Usage: run.sh LOGPRINT [DIRECTORY]   (DIRECTORY: where the files go; default $TMPDIR or /tmp)
set -eu

logprint=$(realpath "$1")
size_mb=${LOGPRINT_BENCH_MB:-64}
runs=${LOGPRINT_BENCH_RUNS:-5}
work=$(mktemp -d "${2:-${TMPDIR:-/tmp}}/logprint_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

head -c "${size_mb}M" /dev/urandom > DOODLIX.LOG
log_bytes=$(stat -c %s DOODLIX.LOG)
cat DOODLIX.LOG > /dev/null

# The best of several runs, in milliseconds, of a command whose output file
# is removed before each run so that both write a new file.
best_ms() {
  local output=$1 best="" start end elapsed
  shift
  for _ in $(seq "$runs"); do
    rm -f "$output"
    start=$(date +%s%N)
    "$@" > /dev/null
    end=$(date +%s%N)
    elapsed=$(( (end - start) / 1000 ))
    if [[ -z "$best" || $elapsed -lt $best ]]; then best=$elapsed; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

cat_ms=$(best_ms copy.bin sh -c 'cat DOODLIX.LOG > copy.bin')
# cat may copy inside the kernel (copy_file_range); dd shows what a copy
# through a program's own buffer costs.
dd_ms=$(best_ms copy.bin dd if=DOODLIX.LOG of=copy.bin bs=64K status=none)
logprint_ms=$(best_ms printout.prn "$logprint" printout.prn)
printout_bytes=$(stat -c %s printout.prn)

echo "log:       $log_bytes bytes of random bytes, printout $printout_bytes bytes, in $work"
echo "cat:       $cat_ms ms"
echo "dd bs=64K: $dd_ms ms"
echo "logprint:  $logprint_ms ms"
awk -v a="$logprint_ms" -v b="$cat_ms" -v d="$dd_ms" \
  'BEGIN { printf "time ratio: %.2f to cat (goal: at most 2), %.2f to dd\n", a / b, a / d }'

if [[ -x /usr/bin/time ]]; then
  peak_kb=$(/usr/bin/time -f %M "$logprint" printout.prn 2>&1 >/dev/null | tail -1)
  awk -v kb="$peak_kb" -v bytes="$log_bytes" \
    'BEGIN { printf "peak memory: %.1f MB, ratio to the log: %.2f (goal: at most 3)\n", kb / 1024, kb * 1024 / bytes }'
else
  echo "peak memory: not measured (/usr/bin/time is not installed)"
fi
