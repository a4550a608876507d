#!/usr/bin/env bash
# Times the fast engine of vorn-check on the scaling families at sizes far
# past the exact engine's reach, and prints a Markdown table.
#
#   bench/scripts/run_fast_families.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds tools/vorn-check and tools/vorn-gen (default build/release
# of the repository); RUNS runs per size (default 3): the table gives the
# verdict, the median of the processor seconds the records report, and the
# fast engine's figures of the last run. Each run has 60 s and 8 GB.
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/release}
runs=${2:-3}
check=$build/tools/vorn-check
gen=$build/tools/vorn-gen
[ -x "$check" ] && [ -x "$gen" ] || {
  echo "run_fast_families.sh: no vorn-check or vorn-gen in $build/tools" >&2
  exit 1
}

sizes=(
  "next_fan 8 8" "next_fan 10 10" "next_fan 12 12"
  "disj_width 100" "disj_width 1000"
  "until_chain 768" "until_chain 2048"
  "g_nest 192" "g_nest 1024"
  "eventualities 17" "eventualities 24" "eventualities 48"
)

echo "| family | parameters | verdict | median seconds | prestates | states | sat_calls |"
echo "|---|---|---|---:|---:|---:|---:|"
for size in "${sizes[@]}"; do
  read -r family parameters <<<"$size"
  seconds=()
  record=""
  for _ in $(seq "$runs"); do
    # shellcheck disable=SC2086
    record=$("$gen" "$family" $parameters |
      "$check" -F - --engine=fast --format=json --timeout=60 --memory=8192)
    seconds+=("$(python3 -c 'import json,sys; r=json.loads(sys.argv[1]); print(r["seconds"] if r["seconds"] is not None else "nan")' "$record")")
  done
  median=$(printf '%s\n' "${seconds[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  python3 - "$record" "$family" "$parameters" "$median" <<'PY'
import json, sys
r = json.loads(sys.argv[1])
family, parameters, median = sys.argv[2], sys.argv[3].replace(" ", ","), sys.argv[4]
figure = lambda k: "-" if r[k] is None else str(r[k])
print(f"| {family} | {parameters} | {r['verdict']} | {median} | "
      f"{figure('prestates')} | {figure('states')} | {figure('sat_calls')} |")
PY
done
