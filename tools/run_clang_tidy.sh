#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every C++ source of the project that a
# build folder compiles, with that folder's compile commands; fails on the
# first finding. The sources are those compile_commands.json lists, so a
# build without the benchmarks or the tests checks what it builds.
#   tools/run_clang_tidy.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:?usage: run_clang_tidy.sh BUILD_DIR}")
root=$(cd "$(dirname "$0")/.." && pwd)
commands=$build/compile_commands.json
[[ -f $commands ]] || { echo "$commands is missing: configure the build first" >&2; exit 1; }
# CMake writes each entry's "file" on a line of its own. Left out: what the
# build generates in its own folder (the layering checks' one-line
# sources), and the fuzz targets, which clang builds with flags of their
# own in another folder.
sed -nE 's/^ *"file": "(.*)",?$/\1/p' "$commands" | sort -u |
  awk -v root="$root/" -v build="$build/" \
    'index($0, root) == 1 && index($0, build) != 1 && $0 !~ /_fuzz\.cpp$/' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
echo "clang-tidy: no findings"
