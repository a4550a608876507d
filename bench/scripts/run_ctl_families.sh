#!/usr/bin/env bash
# The CTL families (one agent: <<1>> is E, <<>> is A) against a time limit,
# both engines, each decision asked for a certified model:
#   1. per family and engine, the largest size decided within the limit,
#      with its processor seconds, peak memory and model states;
#   2. every size run, with the figures per explored state (processor
#      microseconds and SAT calls per state) and the growth of the time from
#      one size to the next.
#
#   bench/scripts/run_ctl_families.sh [BUILD_DIR] [LIMIT_SECONDS]
#
# BUILD_DIR holds tools/vorn-check and tools/vorn-gen (default build/release
# of the repository); LIMIT_SECONDS defaults to 30. FAMILIES and ENGINES
# (space-separated) choose fewer. Each size is run once, from 1 up, until a
# run takes more processor seconds than the limit (decision and model
# together), is cut short at twice the limit, or fails; memory is capped at
# 8 GB. "seconds" is the decision's, "model s" the model's (reading,
# building, shrinking and checking it), "peak MB" the largest resident set
# of the run. The explored states are the fast engine's states and the exact
# engine's pre-tableau states. The column of the parity-game CTL solver is
# not measured here: it is copied from the issue that introduced the
# families (the same machine, side by side).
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

read -r -a families <<<"${FAMILIES:-ctl_counter ctl_counter_unsat afeg limclos egaf}"
read -r -a engines <<<"${ENGINES:-fast exact}"
# Largest n within 30 s, processor seconds there (copied, not measured).
declare -A ctl_solver=(
  [ctl_counter]="5 (7.2)" [ctl_counter_unsat]="5 (4.2)" [afeg]="4 (4.1)"
  [limclos]="3 (21.9)" [egaf]="3 (3.5)"
)
max_size() { [ "$1" = limclos ] && echo 12 || echo 40; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: "verdict seconds model_seconds peak_mb states model_states
# sat_calls certified", "-" where a figure does not apply.
run() {
  rm -rf "$work/model"
  "$gen" "$2" "$3" >"$work/formula"
  /usr/bin/time -f %M -o "$work/memory" \
    "$check" -F "$work/formula" --engine="$1" --format=json \
    --timeout="$wall_limit" --memory=8192 --model="$work/model" \
    >"$work/record" 2>/dev/null
  "$python" - "$work/record" "$work/memory" <<'EOF'
import json, sys
try:
    r = json.loads(open(sys.argv[1]).readline())
except ValueError:
    print("failed - - - - - - -")
    sys.exit()
lines = open(sys.argv[2]).read().split()
peak = int(lines[-1]) / 1024 if lines and lines[-1].isdigit() else None
s = r.get("seconds")
if s is None:  # the exact engine: the times of its phases
    s = sum(r.get(k) or 0 for k in ("construction_seconds",
            "prestate_elimination_seconds", "state_elimination_seconds"))
states = r.get("states")
if states is None:
    states = r.get("pretableau_states")
def shown(v):
    return "-" if v is None else str(v).lower()
def seconds(v):
    return "-" if v is None else "%.6f" % v
print(r.get("verdict"), seconds(s), seconds(r.get("model_seconds")),
      "-" if peak is None else "%.1f" % peak, shown(states),
      shown(r.get("model_states")), shown(r.get("sat_calls")),
      shown(r.get("certified")))
EOF
}

declare -A largest
details=$work/details
for family in "${families[@]}"; do
  for engine in "${engines[@]}"; do
    best="- | - | - | -" previous=""
    for n in $(seq 1 "$(max_size "$family")"); do
      read -r verdict seconds model_s peak states model_states calls certified \
        < <(run "$engine" "$family" "$n")
      echo "$engine $family $n: $verdict $seconds $model_s" >&2
      case $verdict in satisfiable | unsatisfiable) ;; *) break ;; esac
      if [ "$verdict" = satisfiable ] && [ "$certified" != true ]; then
        echo "$engine $family $n: the model is not certified" >&2
        break
      fi
      total=$(awk -v s="$seconds" -v m="$model_s" \
        'BEGIN { if (m == "-") m = 0; print s + m }')
      awk -v s="$total" -v l="$limit" 'BEGIN { exit !(s > l) }' && break
      best="$n | $seconds + $model_s | $peak | $model_states"
      growth=$(awk -v s="$seconds" -v p="$previous" \
        'BEGIN { if (p == "" || p < 0.1) print "-"; else printf "%.2f", s / p }')
      per_state=$(awk -v s="$seconds" -v n="$states" -v c="$calls" 'BEGIN {
        if (n == "-" || n == 0) { print "- -"; exit }
        printf "%.1f %s\n", 1e6 * s / n, (c == "-" ? "-" : sprintf("%.2f", c / n)) }')
      read -r us_per_state calls_per_state <<<"$per_state"
      echo "| $family | $engine | $n | $verdict | $seconds | $model_s | $peak | $states | $model_states | $us_per_state | $calls_per_state | $growth |" >>"$details"
      previous=$seconds
    done
    largest[$family,$engine]=$best
  done
done

header="| family | CTL solver: n (s), copied from the issue |"
rule="|---|---|"
for engine in "${engines[@]}"; do
  header+=" $engine: n | s (decision + model) | peak MB | model states |"
  rule+="---:|---:|---:|---:|"
done
echo "Largest n decided (and its model certified) within $limit processor seconds:"
echo
echo "$header"
echo "$rule"
for family in "${families[@]}"; do
  row="| $family | ${ctl_solver[$family]:--} |"
  for engine in "${engines[@]}"; do
    row+=" ${largest[$family,$engine]} |"
  done
  echo "$row"
done
echo
echo "| family | engine | n | verdict | seconds | model s | peak MB | explored states | model states | µs per state | SAT calls per state | time / previous n |"
echo "|---|---|---:|---|---:|---:|---:|---:|---:|---:|---:|---:|"
[ -f "$details" ] && cat "$details"
