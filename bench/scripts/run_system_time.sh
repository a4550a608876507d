#!/usr/bin/env bash
# The kernel's share of a run: user and system seconds of the families, on a
# quiet machine and while bench/scripts/fragment_memory.py fragments the free
# memory beside it, and the largest system/user ratio seen per size.
#
#   bench/scripts/run_system_time.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR holds driver/vorn, tools/vorn-check and tools/vorn-gen (default
# build/release of the repository); RUNS per size and condition, default 5.
# CASES (space-separated ENGINE:FAMILY:V1,V2,...) chooses other sizes; the
# exact engine runs `vorn -o`, the fast one `vorn-check --engine=fast`.
# FRAGMENT_MIB sizes the fragmenting program (default 4096). Needs
# /usr/bin/time.
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build/release}
runs=${2:-5}
fragment_mib=${FRAGMENT_MIB:-4096}
cases=${CASES:-"exact:next_fan:7,7 exact:until_chain:512 exact:g_nest:128
  exact:disj_width:18 exact:disj_width:20 exact:eventualities:14
  exact:ctl_counter:3 exact:egaf:4 fast:ctl_counter:18
  fast:ctl_counter_unsat:18 fast:limclos:6 fast:disj_width:24"}

die() { echo "run_system_time.sh: $*" >&2; exit 1; }
[ -x /usr/bin/time ] || die "/usr/bin/time not found (Debian package time)"
for program in driver/vorn tools/vorn-check tools/vorn-gen; do
  [ -x "$build/$program" ] || die "no $program in $build"
done
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive whole number"

times=$(mktemp) said=$(mktemp)
fragmenter=""
cleanup() {
  [ -n "$fragmenter" ] && kill "$fragmenter" 2>/dev/null
  rm -f "$times" "$said"
}
trap cleanup EXIT

# One run of a case; prints "user system".
run_once() {
  local engine=$1 formula=$2
  if [ "$engine" = exact ]; then
    /usr/bin/time -f '%U %S' -o "$times" "$build/driver/vorn" -o -f "$formula" \
      </dev/null >/dev/null
  else
    /usr/bin/time -f '%U %S' -o "$times" "$build/tools/vorn-check" \
      --engine=fast -f "$formula" </dev/null >/dev/null
  fi
  tail -n 1 "$times"
}

# A table row per case: the ranges of user and system seconds over the
# runs and the largest system/user ratio.
measure() {
  local condition=$1 item engine family values formula
  for item in $cases; do
    IFS=: read -r engine family values <<<"$item"
    formula=$("$build/tools/vorn-gen" "$family" ${values//,/ }) ||
      die "cannot generate $family $values"
    echo "running $condition $engine $family $values" >&2
    for ((run = 1; run <= runs; run++)); do run_once "$engine" "$formula"; done |
      awk -v label="| $condition | $engine | $family ${values//,/ } |" '
        { user[NR] = $1; sys[NR] = $2
          ratio = $1 > 0 ? $2 / $1 : 0; if (ratio > worst) worst = ratio }
        END {
          lu = hu = user[1]; ls = hs = sys[1]
          for (i = 2; i <= NR; i++) {
            if (user[i] < lu) lu = user[i]; if (user[i] > hu) hu = user[i]
            if (sys[i] < ls) ls = sys[i]; if (sys[i] > hs) hs = sys[i]
          }
          printf "%s %.2f to %.2f | %.2f to %.2f | %.2f |\n", label, lu, hu, ls, hs, worst
        }'
  done
}

echo "| memory | engine | size | user s | system s | largest system/user |"
echo "|---|---|---|---:|---:|---:|"
measure quiet
"$repo/bench/scripts/fragment_memory.py" "$fragment_mib" 3600 >"$said" &
fragmenter=$!
# Measured once it has taken its pages and given every other one back.
until grep -q holding "$said"; do
  kill -0 "$fragmenter" 2>/dev/null || die "the fragmenting program ended"
  sleep 1
done
measure fragmented
