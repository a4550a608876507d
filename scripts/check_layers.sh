#!/usr/bin/env bash
# Checks that includes only point down: a source file may include headers of
# its own room (top-level folder) and of rooms on lower levels, never of a
# room on its own level or above. Prints every offending include and fails
# when there is one.
#
#   scripts/check_layers.sh
#
# The rooms, bottom to top; rooms on one line share a level.
set -eu

levels=(
  "control"                          # stopping a decision on request
  "formula"                          # formulas, order, sets, texts
  "tableau"                          # move vectors, labels, graph, store
  "construction elimination"         # the steps of the decision
  "decision"                         # the decision loop
  "report"                           # listings and the result report
  "solver"                           # the fast engine
  "model"                            # models, from either engine
  "embed"                            # the embedding interface
  "problems"                         # coalition-logic problems, spec files, formula families
  "questions"                        # unsat cores, and what else is asked of a spec
  "formats"                          # escaping, records, Graphviz pictures
  "batch"                            # decisions in child processes
  "driver tools"                     # programs
  "bench web python"                 # benchmarks, the page and the Python module
  "tests"                            # checks, which drive the programs too
  "fuzz"                             # fuzz targets, which use the tests' trace check
)

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

declare -A level_of
for i in "${!levels[@]}"; do
  for room in ${levels[$i]}; do
    level_of[$room]=$i
  done
done

failures=0
complain() {
  echo "check_layers: $*" >&2
  failures=$((failures + 1))
}

while IFS= read -r file; do
  room=${file%%/*}
  if [ -z "${level_of[$room]+set}" ]; then
    complain "$file: room $room/ is not in the order of rooms"
    continue
  fi
  while IFS= read -r line; do
    number=${line%%:*}
    header=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$line")
    case $header in */*) ;; *) continue ;; esac # beside the file
    target=${header%%/*}
    [ "$target" = "$room" ] && continue
    if [ -z "${level_of[$target]+set}" ]; then
      complain "$file:$number: includes $header of a room not in the order"
    elif [ "${level_of[$target]}" -ge "${level_of[$room]}" ]; then
      complain "$file:$number: $room/ includes $header of a room on its level or above"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$file" || true)
done < <(git ls-files --cached --others --exclude-standard -- \
           '*/*.cpp' '*/*.hpp' '*/*.h' '*/*.cc' | grep -v '^build/')

if [ "$failures" -gt 0 ]; then
  echo "check_layers: $failures include(s) point up or sideways" >&2
  exit 1
fi
echo "check_layers: every include points down"
