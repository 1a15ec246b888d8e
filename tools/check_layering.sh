#!/usr/bin/env bash
# The libraries' link graph has no cycle: reads the graph CMake writes
# (cmake --graphviz) and sorts it topologically; tsort names any cycle.
#   tools/check_layering.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check_layering.sh BUILD_DIR}
graph=$(mktemp -d)
trap 'rm -rf "$graph"' EXIT
cmake --graphviz="$graph/libraries.dot" "$build" >/dev/null
# Lines such as:  "node3" -> "node7" // cfgedit_core -> popup
edges=$(sed -nE 's/^ *"(node[0-9]+)" -> "(node[0-9]+)".*/\1 \2/p' "$graph/libraries.dot")
if ! tsort <<<"$edges" >/dev/null 2>"$graph/cycles"; then
  echo "the library graph has a cycle:" >&2
  cat "$graph/cycles" >&2
  exit 1
fi
echo "library graph: $(wc -l <<<"$edges") links, no cycle"
