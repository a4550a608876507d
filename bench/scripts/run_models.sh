#!/usr/bin/env bash
# Models of the scaling families: for each family at its reference size, the
# states of the tableau against the states of the model, and the processor
# time of the decision against that of building, shrinking and checking the
# model, as vorn-check --model reports them. Prints a Markdown table.
# With ENGINE=fast the fast engine decides and builds the model; its
# "tableau states" column holds the states it explored, and its decision
# time is the record's seconds.
#
# Usage: run_models.sh [VORN_CHECK_BINARY] [RUNS]
#   VORN_CHECK_BINARY  default build/release/tools/vorn-check of the repository
#   RUNS               runs per size, default 3 (medians reported)
# Environment:
#   SIZES    "family:parameters" words, default the five reference sizes
#   MEMORY   address-space limit of each decision in MB (default 8000)
#   ENGINE   exact (default) or fast
set -u

repo=$(cd "$(dirname "$0")/../.." && pwd)
BIN=${1:-$repo/build/release/tools/vorn-check}
RUNS=${2:-3}
SIZES=${SIZES:-"next_fan:6,6 until_chain:64 g_nest:64 disj_width:18 eventualities:12"}
MEMORY=${MEMORY:-8000}
ENGINE=${ENGINE:-exact}
GEN="$repo/bench/scripts/gen_family.py"

die() { echo "run_models.sh: $*" >&2; exit 1; }
[ -x "$BIN" ] || die "vorn-check not found or not executable: $BIN"
[[ "$RUNS" =~ ^[1-9][0-9]*$ ]] || die "RUNS must be a positive integer"

models=$(mktemp -d)
trap 'rm -rf "$models"' EXIT

# The value of a numeric or literal field of a one-line JSON record.
field() { sed -n "s/.*\"$2\":\([^,}]*\).*/\1/p" <<<"$1"; }
median() {
  sort -g | awk '{ v[NR] = $1 }
    END { printf "%.3f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

echo "| family | parameters | verdict | tableau states | model states | certified | decision s | model s |"
echo "|---|---|---|---:|---:|---|---:|---:|"
for size in $SIZES; do
  fam=${size%%:*} params=${size#*:}
  formula=$("$GEN" "$fam" ${params//,/ }) || die "cannot generate $size"
  echo "running $fam $params" >&2
  decision=() model=()
  for ((r = 1; r <= RUNS; r++)); do
    rec=$("$BIN" --format=json --memory="$MEMORY" --model="$models" \
      --engine="$ENGINE" -f "$formula")
    verdict=$(field "$rec" verdict | tr -d '"')
    if [ "$ENGINE" = fast ]; then
      decision+=("$(field "$rec" seconds)")
    else
      decision+=("$(awk -v a="$(field "$rec" construction_seconds)" \
        -v b="$(field "$rec" prestate_elimination_seconds)" \
        -v c="$(field "$rec" state_elimination_seconds)" 'BEGIN { print a + b + c }')")
    fi
    model+=("$(field "$rec" model_seconds)")
  done
  states=$(field "$rec" model_states)
  model_median=-
  [ "$states" != null ] && model_median=$(printf '%s\n' "${model[@]}" | median)
  [ "$states" = null ] && states=-
  certified=$(field "$rec" certified)
  [ "$certified" = null ] && certified=-
  explored=$(field "$rec" tableau_states)
  [ "$ENGINE" = fast ] && explored=$(field "$rec" states)
  echo "| $fam | $params | $verdict | $explored | $states | $certified |" \
    "$(printf '%s\n' "${decision[@]}" | median) | $model_median |"
done
