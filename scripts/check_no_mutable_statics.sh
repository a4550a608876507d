#!/usr/bin/env bash
# Checks that the rooms of the decision hold no mutable state outside a
# decision: no static or thread-local variable that is not const. Each
# decision owns its memory, so decisions may run on several threads at once
# and a long-running process gives back what a decision took. Prints every
# offending declaration and fails when there is one.
#
#   scripts/check_no_mutable_statics.sh
set -eu

rooms="control formula tableau construction elimination decision solver"

repo=$(cd "$(dirname "$0")/.." && pwd)
cd "$repo"

# A declaration is read from "static" to its first "=", ";" or "{": a
# parenthesis before that makes it a function, not a variable.
offending=$(
  # shellcheck disable=SC2086
  git ls-files -- $(for r in $rooms; do printf '%s/*.hpp %s/*.cpp ' "$r" "$r"; done) |
    xargs -r grep -nE '\b(static|thread_local)\b' |
    grep -vE '\bstatic_(cast|assert)\b' |
    awk '{
      line = $0
      sub(/^[^:]*:[0-9]+:/, "", line)
      sub(/\/\/.*/, "", line)
      if (line ~ /(^|[^_[:alnum:]])thread_local([^_[:alnum:]]|$)/) { print; next }
      if (line !~ /(^|[^_[:alnum:]])static[[:space:]]/) next
      decl = line
      sub(/.*(^|[^_[:alnum:]])static[[:space:]]+/, "", decl)
      if (decl ~ /^(inline[[:space:]]+)?(const|constexpr)[[:space:]]/) next
      cut = decl
      sub(/[=;{].*/, "", cut)
      if (cut ~ /\(/) next
      print
    }'
)
if [ -n "$offending" ]; then
  echo "check_no_mutable_statics: mutable static or thread-local variables:" >&2
  echo "$offending" >&2
  exit 1
fi
