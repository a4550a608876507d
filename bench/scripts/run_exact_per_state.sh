#!/usr/bin/env bash
# The exact engine's cost per state: for each family size, one run of
# "vorn -o", with its processor seconds (user + system, as /usr/bin/time
# reports them), the construction phase's processor seconds (the first timing
# line of vorn), the pre-tableau's states, the peak resident memory and, from
# these, the construction microseconds and the peak bytes per state. Prints a
# Markdown table.
#
# Usage: run_exact_per_state.sh [VORN_BINARY] [FAMILY:SIZE ...]
#   VORN_BINARY  default build/release/driver/vorn of the repository
#   FAMILY:SIZE  default the sizes that the speed targets name (see below);
#                a size of several values is written with commas (next_fan:6,6)
# Environment:
#   VORN_GEN     the family generator, default build/release/tools/vorn-gen
#   RUN_TIMEOUT  a run is killed after this many seconds (default 300)
#   MEMORY_KIB   a run may map this much memory at most (ulimit -v; default
#                9437184, 9 GiB), so that a run that needs more ends with
#                the engine's message instead of upsetting the machine
set -u

root=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${1:-$root/build/release/driver/vorn}
shift || true
GEN=${VORN_GEN:-$root/build/release/tools/vorn-gen}
RUN_TIMEOUT=${RUN_TIMEOUT:-300}
MEMORY_KIB=${MEMORY_KIB:-9437184}
SIZES=("$@")
[ ${#SIZES[@]} -gt 0 ] || SIZES=(ctl_counter:2 ctl_counter:3 ctl_counter:4
  disj_width:12 disj_width:16 disj_width:20 egaf:3 egaf:4 egaf:5)

die() { echo "run_exact_per_state.sh: $*" >&2; exit 1; }
[ -x /usr/bin/time ] || die "/usr/bin/time not found (Debian package \"time\")"
[ -x "$BIN" ] || die "vorn not found or not executable: $BIN"
[ -x "$GEN" ] || die "vorn-gen not found or not executable: $GEN"

out=$(mktemp) && times=$(mktemp) || die "no temporary file"
trap 'rm -f "$out" "$times"' EXIT

echo "| family | size | verdict | states | construction s | CPU s | peak MB | construction µs/state | peak bytes/state |"
echo "|---|---:|---|---:|---:|---:|---:|---:|---:|"
for entry in "${SIZES[@]}"; do
  family=${entry%%:*}
  size=${entry#*:}
  read -ra values <<< "${size//,/ }"
  formula=$("$GEN" "$family" "${values[@]}") || die "cannot generate $entry"
  (ulimit -v "$MEMORY_KIB"
   /usr/bin/time -f "%U %S %M" -o "$times" \
     timeout "$RUN_TIMEOUT" "$BIN" -o -f "$formula" > "$out" 2>&1)
  read -r user system peak_kib < <(tail -n 1 "$times")
  cpu=$(awk -v u="$user" -v s="$system" 'BEGIN { printf "%.2f", u + s }')
  peak_mb=$(awk -v k="$peak_kib" 'BEGIN { printf "%.1f", k / 1024 }')
  verdict=$(sed -n 's/^\* The formula is \(.*\)\.$/\1/p' "$out")
  if [ -z "$verdict" ]; then
    grep -q "^Error" "$out" && verdict="error (out of memory?)" || verdict="killed at ${RUN_TIMEOUT} s"
    echo "| $family | $size | $verdict | - | - | $cpu | $peak_mb | - | - |"
    continue
  fi
  states=$(sed -n 's/^nb_state pre-tableau:\([0-9]*\)$/\1/p' "$out")
  construction=$(sed -n 's/^End of construction phase\([0-9.e+-]*\)$/\1/p' "$out")
  awk -v f="$family" -v n="$size" -v v="$verdict" -v st="$states" \
      -v c="$construction" -v cpu="$cpu" -v mb="$peak_mb" -v k="$peak_kib" \
      'BEGIN { printf "| %s | %s | %s | %d | %.2f | %s | %s | %.1f | %.0f |\n",
               f, n, v, st, c, cpu, mb, 1e6 * c / st, 1024 * k / st }'
done
