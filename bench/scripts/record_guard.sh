#!/usr/bin/env bash
# Records the "-o -v" output of every formula of the exactness corpus with the
# given build of vorn (default build/release/driver/vorn) into
# tests/fixtures/guard: corpus.tsv lists the formulas, NAME.out holds each
# output. Run it only with a build whose listings are known to be right.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$root/build/release/driver/vorn}
out=$root/tests/fixtures/guard
mkdir -p "$out"
rm -f "$out"/*.out
python3 "$root/bench/scripts/guard_corpus.py" > "$out/corpus.tsv"
while IFS=$'\t' read -r name text; do
  "$bin" -o -v -f "$text" > "$out/$name.out"
done < "$out/corpus.tsv"
echo "recorded $(wc -l < "$out/corpus.tsv") outputs in $out"
