#!/usr/bin/env bash
# The CTL families (one agent: <<1>> is E, <<>> is A) against a time limit:
# for each family and engine, the largest size decided within the limit and
# its processor seconds, as a Markdown table; then the fast engine's figures
# per size, with the growth from one size to the next.
#
#   bench/scripts/run_ctl_families.sh [BUILD_DIR] [LIMIT_SECONDS]
#
# BUILD_DIR holds tools/vorn-check and tools/vorn-gen (default build/release
# of the repository); LIMIT_SECONDS defaults to 30. Each size is run once,
# from 1 up, until a run takes more processor seconds than the limit (or is
# cut short at twice the limit, or fails); memory is capped at 8 GB. The column of the parity-game CTL solver is not
# measured here: it is copied from the issue that introduced the families
# (the same machine, side by side).
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/release}
limit=${2:-30}
check=$build/tools/vorn-check
gen=$build/tools/vorn-gen
python=/usr/bin/python3
# The limit is on processor seconds; a run may take longer on a loaded
# machine, so it is cut short only at twice the limit.
wall_limit=$((2 * limit))
[ -x "$check" ] && [ -x "$gen" ] || {
  echo "run_ctl_families.sh: no vorn-check or vorn-gen in $build/tools" >&2
  exit 1
}

families=(ctl_counter ctl_counter_unsat afeg limclos egaf)
# Largest n within 30 s, processor seconds there (copied, not measured).
declare -A ctl_solver=(
  [ctl_counter]="5 (7.2)" [ctl_counter_unsat]="5 (4.2)" [afeg]="4 (4.1)"
  [limclos]="3 (21.9)" [egaf]="3 (3.5)"
)
max_size() { [ "$1" = limclos ] && echo 9 || echo 40; }

# One run: "verdict seconds states" (states only from the fast engine).
run() {
  "$gen" "$2" "$3" |
    "$check" -F - --engine="$1" --format=json --timeout="$wall_limit" \
      --memory=8192 |
    "$python" -c '
import json, sys
r = json.loads(sys.stdin.readline())
s = r.get("seconds")
if s is None:  # the exact engine: the times of its phases
    s = sum(r.get(k) or 0 for k in ("construction_seconds",
            "prestate_elimination_seconds", "state_elimination_seconds"))
print(r.get("verdict"), s,
      "-" if r.get("states") is None else r["states"])'
}

declare -A largest
details=$(mktemp)
trap 'rm -f "$details"' EXIT
for family in "${families[@]}"; do
  for engine in fast exact; do
    best="-" previous=""
    for n in $(seq 1 "$(max_size "$family")"); do
      read -r verdict seconds states < <(run "$engine" "$family" "$n")
      echo "$engine $family $n: $verdict $seconds" >&2
      case $verdict in satisfiable | unsatisfiable) ;; *) break ;; esac
      awk -v s="$seconds" -v l="$limit" 'BEGIN { exit !(s > l) }' && break
      best="$n ($(printf '%.2f' "$seconds"))"
      if [ "$engine" = fast ]; then
        growth=$(awk -v s="$seconds" -v p="$previous" \
          'BEGIN { if (p == "" || p < 0.1) print "-"; else printf "%.2f", s / p }')
        echo "| $family | $n | $verdict | $seconds | $states | $growth |" >>"$details"
        previous=$seconds
      fi
    done
    largest[$family,$engine]=$best
  done
done

echo "| family (largest n within ${limit} s, processor s there) | CTL solver (copied from the issue) | fast engine | exact engine |"
echo "|---|---|---|---|"
for family in "${families[@]}"; do
  echo "| $family | ${ctl_solver[$family]} | ${largest[$family,fast]} | ${largest[$family,exact]} |"
done
echo
echo "| family | n | verdict | fast engine s | states | time / previous n |"
echo "|---|---:|---|---:|---:|---:|"
cat "$details"
