#!/usr/bin/env bash
# Time VORN on the scaling families and print a Markdown table.
#
# Usage: run_families.sh [VORN_BINARY] [RUNS]
#   VORN_BINARY  default build/release/driver/vorn of the repository
#   RUNS         runs per size, default 3 (median CPU, max memory reported)
# Environment:
#   FAMILIES     families to run, default "next_fan until_chain g_nest disj_width eventualities"
#   MAX_SECONDS  a family stops after the first size whose median CPU exceeds this (default 60)
#   RUN_TIMEOUT  a single run is killed after this many seconds (default 120)
# Needs /usr/bin/time (Debian package "time").
set -u

BIN=${1:-$(cd "$(dirname "$0")/../.." && pwd)/build/release/driver/vorn}
RUNS=${2:-3}
FAMILIES=${FAMILIES:-"next_fan until_chain g_nest disj_width eventualities"}
MAX_SECONDS=${MAX_SECONDS:-60}
RUN_TIMEOUT=${RUN_TIMEOUT:-120}
GEN="$(cd "$(dirname "$0")" && pwd)/gen_family.py"

die() { echo "run_families.sh: $*" >&2; exit 1; }
[ -x /usr/bin/time ] || die "/usr/bin/time not found; install it with: apt-get install time"
command -v timeout >/dev/null || die "timeout (coreutils) not found"
[ -x "$BIN" ] || die "VORN binary not found or not executable: $BIN"
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive integer"

# Parameter sets per family, in increasing size; next_fan includes (6,6).
schedule() {
  case $1 in
    next_fan)      for k in 2 3 4 5 6 7 8; do echo "$k $k"; done ;;
    until_chain)   printf '%s\n' 8 16 32 64 128 256 512 768 1024 ;;
    g_nest)        printf '%s\n' 8 16 32 64 128 192 256 ;;
    disj_width)    printf '%s\n' 6 10 14 18 20 21 22 24 ;;
    eventualities) printf '%s\n' 4 6 8 10 12 14 16 18 ;;
  esac
}
for fam in $FAMILIES; do
  [ -n "$(schedule "$fam")" ] || die "unknown family: $fam"
done

out=$(mktemp) tim=$(mktemp)
trap 'rm -f "$out" "$tim"' EXIT

echo "| family | parameters | verdict | nb_prestate pre-tableau | nb_state pre-tableau | nb_state tableau | median CPU s | peak memory MB |"
echo "|---|---|---|---:|---:|---:|---:|---:|"

for fam in $FAMILIES; do
  while read -r params; do
    formula=$("$GEN" "$fam" $params) || die "cannot generate $fam $params"
    echo "running $fam $params" >&2
    cpus=() peak=0 timed_out=0
    for ((r = 1; r <= RUNS; r++)); do
      timeout "$RUN_TIMEOUT" /usr/bin/time -f '%U %S %M' -o "$tim" "$BIN" -o -f "$formula" </dev/null >"$out"
      rc=$?
      if [ $rc -eq 124 ]; then timed_out=1; break; fi
      read -r user sys kb < <(tail -n 1 "$tim")
      cpus+=("$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.2f", u + s }')")
      ((kb > peak)) && peak=$kb
    done
    if ((timed_out)); then
      echo "| $fam | ${params// /,} | - | - | - | - | >${RUN_TIMEOUT}s | - |"
      break
    fi
    # Verdict and counts come from the last run's output.
    read -r verdict pre_pre pre_st tab_st < <(awk '
      /The formula is unsatisfiable\./ { v = "unsatisfiable" }
      /The formula is satisfiable\./   { v = "satisfiable" }
      match($0, /nb_prestate pre-tableau: *[0-9]+/) { a = substr($0, RSTART, RLENGTH); sub(/.*: */, "", a) }
      match($0, /nb_state pre-tableau: *[0-9]+/)    { b = substr($0, RSTART, RLENGTH); sub(/.*: */, "", b) }
      match($0, /nb_state tableau: *[0-9]+/)        { c = substr($0, RSTART, RLENGTH); sub(/.*: */, "", c) }
      END { print (v ? v : "?"), (a != "" ? a : "?"), (b != "" ? b : "?"), (c != "" ? c : "?") }' "$out")
    [ "$verdict" = "?" ] && [ $rc -ne 0 ] && verdict="exit $rc"
    median=$(printf '%s\n' "${cpus[@]}" | sort -g | awk '{ v[NR] = $1 }
      END { printf "%.2f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
    mb=$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')
    echo "| $fam | ${params// /,} | $verdict | $pre_pre | $pre_st | $tab_st | $median | $mb |"
    awk -v m="$median" -v cap="$MAX_SECONDS" 'BEGIN { exit !(m > cap) }' && break
  done < <(schedule "$fam")
done
