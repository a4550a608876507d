#!/usr/bin/env bash
# Depth: g_depth N (<<1>>G nested N times around p) on both engines, as a
# Markdown table of processor seconds per size and the growth over the size
# before (each size is twice the one before, so 4 is quadratic, 8 cubic).
#
#   bench/scripts/run_depth.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds tools/vorn-check and tools/vorn-gen (default build/release
# of the repository); each figure is the least of RUNS runs (default 3).
# SIZES and FAST_SIZES override the sizes of the exact and the fast engine.
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/release}
runs=${2:-3}
check=$build/tools/vorn-check
gen=$build/tools/vorn-gen
python=/usr/bin/python3
exact_sizes=${SIZES:-"250 500 1000 2000"}
fast_sizes=${FAST_SIZES:-"250 500 1000 2000 4000"}
[ -x "$check" ] && [ -x "$gen" ] || {
  echo "run_depth.sh: no vorn-check or vorn-gen in $build/tools" >&2
  exit 1
}

# Processor seconds of one decision, as the record gives them.
seconds() {
  "$gen" g_depth "$2" |
    "$check" -F - --engine="$1" --format=json --memory=16384 |
    "$python" -c '
import json, sys
r = json.loads(sys.stdin.readline())
assert r.get("verdict") == "satisfiable", r
s = r.get("seconds")
if s is None:  # the exact engine: the times of its phases
    s = sum(r.get(k) or 0 for k in ("construction_seconds",
            "prestate_elimination_seconds", "state_elimination_seconds"))
print(s)'
}

echo "| engine | n | processor s (least of $runs) | time / previous n |"
echo "|---|---:|---:|---:|"
for engine in exact fast; do
  sizes=$exact_sizes
  [ "$engine" = fast ] && sizes=$fast_sizes
  previous=""
  for n in $sizes; do
    best=""
    for _ in $(seq "$runs"); do
      s=$(seconds "$engine" "$n") || { echo "run_depth.sh: $engine $n failed" >&2; exit 1; }
      best=$("$python" -c "print(min(float(x) for x in '$best $s'.split()))")
    done
    growth="-"
    [ -n "$previous" ] && growth=$("$python" -c "print(f'{$best / $previous:.2f}')")
    printf '| %s | %s | %.3f | %s |\n' "$engine" "$n" "$best" "$growth"
    previous=$best
  done
done
