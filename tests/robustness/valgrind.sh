#!/usr/bin/env bash
# Memcheck run of the 42 preselected formulas in one-shot verbose mode.
#
#   tests/robustness/valgrind.sh PATH/TO/vorn
#
# Each formula runs as `vorn -o -v -f FORMULA` under valgrind; a memory error
# or a definite or indirect leak makes valgrind exit with 1, and the case
# fails. The run must also end with a verdict and exit status 0. The formula
# texts are the seed files fuzz/corpus/preselected_NN.
set -u

vorn=${1:?usage: valgrind.sh PATH/TO/vorn}
repo=$(cd "$(dirname "$0")/../.." && pwd)
command -v valgrind >/dev/null || {
  echo "valgrind not found" >&2
  exit 2
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failures=0
count=0
for file in "$repo"/fuzz/corpus/preselected_*; do
  n=${file##*_}
  formula=$(cat "$file")
  count=$((count + 1))
  valgrind --error-exitcode=1 --leak-check=full \
    --errors-for-leak-kinds=definite,indirect --log-file="$work/$n.vg" \
    "$vorn" -o -v -f "$formula" >"$work/$n.out" 2>"$work/$n.err"
  rc=$?
  errors=$(grep -Eo 'ERROR SUMMARY: [0-9]+ errors' "$work/$n.vg" | grep -Eo '[0-9]+' | head -n 1)
  definite=$(grep -Eo 'definitely lost: [0-9,]+ bytes' "$work/$n.vg" | grep -Eo '[0-9,]+' | head -n 1)
  indirect=$(grep -Eo 'indirectly lost: [0-9,]+ bytes' "$work/$n.vg" | grep -Eo '[0-9,]+' | head -n 1)
  verdict=$(grep -aE '^\* The formula is (un)?satisfiable\.$' "$work/$n.out" | head -n 1)
  summary="status $rc, errors ${errors:-?}, definitely lost ${definite:-0}, indirectly lost ${indirect:-0}, ${verdict:-no verdict}"
  if [ "$rc" -eq 0 ] && [ -n "$verdict" ] && [ "${errors:-1}" = 0 ]; then
    echo "PASS $n $formula: $summary"
  else
    echo "FAIL $n $formula: $summary"
    sed -n '/^==[0-9]*== [A-Z]/,+12p' "$work/$n.vg" | head -n 40
    failures=$((failures + 1))
  fi
done
[ "$count" -eq 42 ] || {
  echo "expected 42 formulas, found $count" >&2
  failures=$((failures + 1))
}
echo "$((count - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
