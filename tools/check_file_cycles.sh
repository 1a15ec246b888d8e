#!/usr/bin/env bash
# No two source files of the libraries call each other, directly or round a
# circle. For every object of the libraries given, nm tells the symbols it
# defines and those it needs; a needed symbol that another object defines is
# an arrow from the one source file to the other, and tsort names any cycle
# of arrows. The tests, the benchmarks and the programs' mains are in no
# library and stay aside.
#   tools/check_file_cycles.sh SOURCE_ROOT ARCHIVE SOURCE_DIR [ARCHIVE SOURCE_DIR]...
# Each ARCHIVE is a built static library, SOURCE_DIR the folder of its sources.
set -euo pipefail
root=$(realpath "${1:?usage: check_file_cycles.sh SOURCE_ROOT ARCHIVE SOURCE_DIR...}")
shift
(($# > 0 && $# % 2 == 0)) || { echo "check_file_cycles.sh: give pairs of ARCHIVE SOURCE_DIR" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One line per symbol of an object: its source file (from the source root),
# whether it defines (D) or needs (U) the symbol, the symbol.
symbols() {
  local archive=$1 folder
  folder=$(realpath --relative-to="$root" "$2")
  [[ -f $archive ]] || { echo "$archive is not built: build the libraries first" >&2; exit 2; }
  # nm -P -A prints "ARCHIVE[MEMBER.o]: SYMBOL TYPE ..." for the global symbols (-g).
  nm -P -A -g "$archive" | awk -v folder="$folder" '{
    member = $1
    sub(/^.*\[/, "", member)
    sub(/\.o\]:$/, "", member)
    print folder "/" member, ($3 == "U" || $3 == "w") ? "U" : "D", $2
  }'
}
while (($# > 0)); do
  symbols "$1" "$2" >>"$work/symbols"
  shift 2
done

# The arrows, once each, with one symbol that makes each of them.
awk '$2 == "D" { defined_in[$3] = defined_in[$3] " " $1 }
     $2 == "U" { needs[++n] = $1 " " $3 }
     END {
       for (i = 1; i <= n; ++i) {
         split(needs[i], use, " ")
         count = split(defined_in[use[2]], files, " ")
         for (j = 1; j <= count; ++j)
           if (files[j] != use[1] && !((use[1], files[j]) in seen)) {
             seen[use[1], files[j]] = 1
             print use[1], files[j], use[2]
           }
       }
     }' "$work/symbols" | LC_ALL=C sort >"$work/arrows"

if cut -d' ' -f1,2 "$work/arrows" | tsort >/dev/null 2>"$work/loops"; then
  echo "source files: $(cut -d' ' -f1 "$work/symbols" | sort -u | wc -l) files," \
       "$(wc -l <"$work/arrows") calls between them, no cycle"
  exit 0
fi
# tsort reports each loop as "tsort: -: input contains a loop:" and then its
# files, one a line. Loops that share a file are one knot of files; each
# knot is shown with the calls between its files.
echo "source files call each other:" >&2
sed -n 's/^tsort: //p' "$work/loops" | awk -v arrows="$work/arrows" '
  function top(file) {
    while (parent[file] != file) file = parent[file]
    return file
  }
  function join(a, b) {
    if (!(a in parent)) parent[a] = a
    if (!(b in parent)) parent[b] = b
    parent[top(a)] = top(b)
  }
  /input contains a loop:$/ { first = ""; next }
  {
    if (first == "") { first = $0; join($0, $0) } else join(first, $0)
  }
  END {
    while ((getline line < arrows) > 0) {
      split(line, a, " ")
      if (!(a[1] in parent) || !(a[2] in parent) || top(a[1]) != top(a[2])) continue
      knot = top(a[1])
      if (!(knot in calls)) order[++knots] = knot
      calls[knot] = calls[knot] "  " a[1] " calls " a[2] " (" a[3] ")\n"
    }
    for (file in parent) ++size[top(file)]
    for (k = 1; k <= knots; ++k) printf "%d files:\n%s", size[order[k]], calls[order[k]]
  }' | c++filt >&2
exit 1
