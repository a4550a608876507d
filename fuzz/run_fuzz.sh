#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each from the seed corpus for
# SECONDS (default 60), or, for the model and engine-comparison targets, for
# a fixed count of runs within SECONDS. Exits non-zero when a target finds a crash (or a
# time-out or memory blow-up, which libFuzzer also reports as a failure).
#
#   fuzz/run_fuzz.sh [SECONDS]
#
# Environment: BUILD_DIR (default build/fuzz of the repository), FUZZ_WORK
# (default BUILD_DIR/fuzz-work: grown corpora, artifacts and logs),
# FUZZ_TARGETS (default "fuzz_parse_print fuzz_decide fuzz_model
# fuzz_compare_engines").
set -u

seconds=${1:-60}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$repo/build/fuzz}
work=${FUZZ_WORK:-$build/fuzz-work}
targets=${FUZZ_TARGETS:-"fuzz_parse_print fuzz_decide fuzz_model fuzz_compare_engines"}

CC=${CC:-clang} CXX=${CXX:-clang++} cmake -S "$repo" -B "$build" \
  -DVORN_FUZZ=ON -DVORN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null ||
  exit 1
# shellcheck disable=SC2086
cmake --build "$build" -j2 --target $targets || exit 1

mkdir -p "$work/artifacts"
# A text just past the nesting limit of the grammar, for the parse target.
mkdir -p "$work/extra_seeds"
printf '%*s' 10241 '' | tr ' ' '~' >"$work/extra_seeds/deep_negation"
printf 'p' >>"$work/extra_seeds/deep_negation"

status=0
for target in $targets; do
  runs=""
  case $target in
  fuzz_parse_print) opts=(-max_len=12288 -timeout=30) ;;
  fuzz_decide) opts=(-max_len=64 -timeout=60 -rss_limit_mb=4096) ;;
  # The model and engine-comparison targets run a fixed seed and count: the
  # same formulas every run, so that a failure here comes with the change
  # that made it. FUZZ_RANDOM=1 runs them at random, for long searches.
  fuzz_model)
    opts=(-max_len=64 -timeout=60 -rss_limit_mb=4096)
    [ -n "${FUZZ_RANDOM:-}" ] || runs=3000 ;;
  fuzz_compare_engines)
    opts=(-max_len=48 -timeout=60 -rss_limit_mb=4096)
    [ -n "${FUZZ_RANDOM:-}" ] || runs=5000 ;;
  *) opts=() ;;
  esac
  seeds=("$repo/fuzz/corpus")
  # Its inputs are recipes of formulas, not texts: no seeds, no dictionary.
  dict=(-dict="$repo/fuzz/formula.dict")
  if [ "$target" = fuzz_compare_engines ]; then
    seeds=()
    dict=()
  fi
  [ "$target" = fuzz_parse_print ] && seeds+=("$work/extra_seeds")
  mkdir -p "$work/corpus_$target"
  log="$work/$target.log"
  if [ -n "$runs" ]; then
    opts+=(-seed=1 -runs="$runs")
    bound="$runs runs from seed 1, at most ${seconds} s"
  else
    bound="${seconds} s"
  fi
  echo "== $target: $bound (log: $log)"
  ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
    "$build/fuzz/$target" "${opts[@]}" -max_total_time="$seconds" \
    "${dict[@]}" -print_final_stats=1 -artifact_prefix="$work/artifacts/$target-" \
    "$work/corpus_$target" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  # Figures: executions, coverage (edges, features), corpus, memory.
  grep -E 'cov: [0-9]+' "$log" | tail -n 1
  grep -E '^stat::(number_of_executed_units|new_units_added|peak_rss_mb)' "$log" |
    awk '!seen[$0]++'
  if [ $rc -ne 0 ]; then
    echo "FAIL $target (exit $rc):"
    grep -E 'ERROR: |property broken|  text: |deadly signal|Test unit written|SUMMARY' "$log" | head -n 20
    for unit in "$work/artifacts/$target-"*; do
      [ -e "$unit" ] && echo "reproduce: $build/fuzz/$target $unit"
    done
    status=1
  else
    echo "PASS $target"
  fi
done
exit $status
