#!/usr/bin/env bash
# Runs clang-tidy (.clang-tidy) over every C++ source of the project with the
# compile commands of a build folder; fails on the first finding.
#   tools/run_clang_tidy.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: run_clang_tidy.sh BUILD_DIR}
cd "$(dirname "$0")/.."
# The fuzz targets are built by clang with flags of their own, in another folder.
git ls-files '*.cpp' | grep -v '_fuzz\.cpp$' |
  xargs -P "$(nproc)" -n 4 clang-tidy -p "$build" --quiet
echo "clang-tidy: no findings"
