#!/usr/bin/env bash
# Robustness of the built program against deep, long and odd input.
#
#   tests/robustness/run.sh PATH/TO/vorn
#
# vorn-check, vorn-gen and vorn-mc, when built beside it (PATH/TO/../tools),
# meet endless input and a standard output that cannot be written.
#
# Every case types its input at the interactive prompt (or gives a one-shot
# formula) and checks that the program ends by itself, within a time limit,
# with its own words (a verdict or one of its three error lines, or the
# diagnostic of an end of input or a bad formula number) and the exit status
# the program promises, never by a signal. One line per case: PASS or FAIL
# with what was seen. Exits non-zero when a case fails.
#
# Environment: CASE_TIMEOUT (seconds per case, default 60; the cases take a
# few seconds each on an idle machine), MEMORY_LIMIT_KB (address-space limit
# of the memory case, default 204800).
set -u

vorn=${1:?usage: run.sh PATH/TO/vorn}
[ -x "$vorn" ] || {
  echo "not an executable: $vorn" >&2
  exit 2
}
case_timeout=${CASE_TIMEOUT:-60}
memory_limit_kb=${MEMORY_LIMIT_KB:-204800}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

lexing='Error : a problem has occurred during lexing. Please check your formula.'
parsing='Error : a problem has occurred during parsing. Please check your formula.'
unexpected='Error : an unexpected error has occurred.'
sat='* The formula is satisfiable.'
unsat='* The formula is unsatisfiable.'

failures=0
cases=0

# Writes the input file of a case with a Python expression printing bytes to
# stdout (Python is used only to make inputs).
make_input() { # name python-code
  python3 -c "import sys
w = sys.stdout.buffer.write
$2" >"$work/$1.in"
}

# Runs vorn on the case's input; sets rc, elapsed, out, err.
run_vorn() { # name [ulimit-kb] [args...]
  local name=$1 limit=$2
  shift 2
  local start end
  start=$(date +%s%N)
  if [ -n "$limit" ]; then
    (
      ulimit -v "$limit"
      exec timeout -s KILL "$case_timeout" "$vorn" "$@"
    ) <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err"
  else
    timeout -s KILL "$case_timeout" "$vorn" "$@" \
      <"$work/$name.in" >"$work/$name.out" 2>"$work/$name.err"
  fi
  rc=$?
  end=$(date +%s%N)
  elapsed=$(((end - start) / 1000000000)).$(printf '%02d' $((((end - start) / 10000000) % 100)))
  out="$work/$name.out"
  err="$work/$name.err"
}

# The last line of the output (an unterminated last line counts).
last_line() { tail -c 300 "$out" | tail -n 1 | tr -d '\000' | cut -c1-120; }

has_line() { grep -aqxF -- "$1" "$out"; }
count_lines() { grep -acxF -- "$1" "$out"; }

# What was seen, for the report line.
seen() {
  local how="status $rc"
  if [ "$rc" -eq 137 ]; then
    how="killed after ${case_timeout}s (time limit) or by signal 9"
  elif [ "$rc" -gt 128 ]; then
    how="signal $((rc - 128))"
  fi
  local verdict=""
  if has_line "$sat"; then verdict=", verdict satisfiable"; fi
  if has_line "$unsat"; then verdict=", verdict unsatisfiable"; fi
  local diag=""
  if [ -s "$err" ]; then diag=", stderr: $(head -c 100 "$err" | head -n 1)"; fi
  echo "$how, ${elapsed}s$verdict, last line: $(last_line)$diag"
}

report() { # name ok(0/1) expectation
  cases=$((cases + 1))
  if [ "$2" -eq 0 ]; then
    echo "PASS $1: $(seen)"
  else
    echo "FAIL $1: expected $3; saw $(seen)"
    failures=$((failures + 1))
  fi
}

# The interactive run of one formula ended properly: either the verdict, the
# menu again and "--- END ---" after choice 3 (status 0), or one of the three
# error lines as the last line (status 0).
ends_properly() {
  [ "$rc" -eq 0 ] || return 1
  [ -s "$err" ] && return 1
  local last
  last=$(last_line)
  if [ "$last" = "Your choice?  --- END ---" ]; then
    has_line "$sat" || has_line "$unsat"
    return
  fi
  [ "$last" = "$lexing" ] || [ "$last" = "$parsing" ] || [ "$last" = "$unexpected" ]
}

# Case: a formula line typed at the prompt, then choice 3.
formula_case() { # name python-code-writing-the-formula-line [expected-last]
  local name=$1 expect=${3:-}
  make_input "$name" "w(b'1\\n'); $2; w(b'\\n3\\n')"
  run_vorn "$name" ""
  local ok=1
  if ends_properly; then
    ok=0
    if [ -n "$expect" ] && [ "$(last_line)" != "$expect" ]; then ok=1; fi
  fi
  report "$name" "$ok" "status 0 and ${expect:-a verdict or one of the three error lines}"
}

echo "== deep and long formulas at the prompt"
formula_case negations_1e6 "w(b'~' * 1000000 + b'p')"
formula_case parentheses_5e5 "w(b'(' * 500000 + b'p' + b')' * 500000)"
formula_case next_2e5 "w(b'<<1>>X' * 200000 + b'p')"
formula_case negated_next_1e5 "w(b'~<<1>>X' * 100000 + b'p')"
formula_case conjunction_2e5 "w(b' /\\\\ '.join(b'p%d' % i for i in range(200000)))"
formula_case disjunction_2e5 "w(b' \\\\/ '.join(b'p%d' % i for i in range(200000)))"
formula_case implication_2e5 "w(b' -> '.join(b'p%d' % i for i in range(200000)))"
formula_case formula_list_5e4 "w(b' ; '.join(b'p%d' % i for i in range(50000)))"
formula_case until_2e5 "w(b'<<1>>p U ' * 200000 + b'q')"
formula_case coalition_2e5 "w(b'<<' + b','.join(b'%d' % i for i in range(200000)) + b'>>Xp')"
formula_case proposition_5e6 "w(b'p' * 5000000)" "Your choice?  --- END ---"
formula_case random_bytes_1e5 "import random; r = random.Random(7); w(bytes(b for b in r.randbytes(100000) if b != 10))"
formula_case random_tokens_1e5 "import random; r = random.Random(11); toks = [b'p', b'q', b'~', b'/\\\\', b'\\\\/', b'->', b'(', b')', b'<<1>>X', b'<<2>>G', b'<<1,2>>F', b'<<1>>', b' U ', b';']; w(b' '.join(r.choice(toks) for _ in range(100000)))"

echo "== memory exhaustion"
# Eight agents with one positive and one negative next-time formula each:
# 16^8 move vectors per state do not fit in the address-space limit.
fan=$(python3 -c "
k = 8
print(' /\\\\ '.join(['<<%d>>X p%d' % (i, i) for i in range(1, k + 1)] +
                    ['~<<%d>>X q%d' % (i, i) for i in range(1, k + 1)]))")
: >"$work/fan_memory_limit.in"
run_vorn fan_memory_limit "$memory_limit_kb" -o -f "$fan"
ok=1
[ "$rc" -eq 0 ] && [ "$(last_line)" = "$unexpected" ] && [ ! -s "$err" ] && ok=0
report "fan_memory_limit (ulimit -v $memory_limit_kb)" "$ok" "status 0 and \"$unexpected\""
# The deepest formula the grammar takes, under a limit that refuses the
# program its large decision stack: the ordinary stack must do.
: >"$work/deep_no_big_stack.in"
run_vorn deep_no_big_stack 409600 -o -f "$(printf '%*s' 10239 '' | tr ' ' '~')p"
ok=1
[ "$rc" -eq 0 ] && { has_line "$sat" || [ "$(last_line)" = "$unexpected" ]; } && ok=0
report "deep_no_big_stack (ulimit -v 409600, 10239 negations)" "$ok" "status 0 and a verdict or \"$unexpected\""

echo "== standard input edge cases"
formula_case nul_in_formula "w(b'p\\x00q')" "$lexing"
formula_case nul_after_formula "w(b'p /\\\\ q\\x00')" "$lexing"
formula_case non_ascii_in_formula "w(b'p /\\\\ q\\xc3\\xa9')" "$lexing"
formula_case high_byte_in_formula "w(b'\\xff')" "$lexing"
formula_case carriage_return_formula "w(b'p\\r')" "$lexing"
formula_case blanks_100MB_then_p "w(b' ' * 100000000 + b'p')" "Your choice?  --- END ---"

# A menu reply of 100 MB is not a choice: the menu comes again, then 3 ends.
make_input menu_reply_100MB "w(b'1' * 100000000 + b'\\n3\\n')"
run_vorn menu_reply_100MB ""
ok=1
[ "$rc" -eq 0 ] && [ "$(count_lines 'Options:')" -eq 2 ] &&
  [ "$(last_line)" = "Your choice?  --- END ---" ] && ok=0
report menu_reply_100MB "$ok" "the menu twice, then --- END --- with status 0"

# "1" followed by a carriage return is not the choice "1".
make_input menu_carriage_return "w(b'1\\r\\n3\\n')"
run_vorn menu_carriage_return ""
ok=1
[ "$rc" -eq 0 ] && [ "$(count_lines 'Options:')" -eq 2 ] &&
  ! grep -aqF 'Enter a formula:' "$out" &&
  [ "$(last_line)" = "Your choice?  --- END ---" ] && ok=0
report menu_carriage_return "$ok" "the menu twice, no formula prompt, --- END --- with status 0"

# End of input while a line is awaited: status 2, a diagnostic on standard
# error, no "--- END ---".
eof_case() { # name python-code prompt-awaited
  make_input "$1" "$2"
  run_vorn "$1" ""
  local ok=1 shown
  shown=${3//$'\n'/}
  [ "$rc" -eq 2 ] && [ -s "$err" ] && ! grep -aqF -- '--- END ---' "$out" &&
    [ "$(tail -c ${#3} "$out"; echo .)" = "$3." ] && ok=0
  report "$1" "$ok" "status 2, a diagnostic on stderr, output ending with the prompt \"$shown\""
}
eof_case eof_at_menu "pass" "Your choice?  "
eof_case eof_at_formula "w(b'1\\n')" $'Enter a formula:  \n'
eof_case eof_at_number "w(b'2\\n')" "Your choice ?  "
eof_case eof_after_verdict "w(b'1\\np\\n')" "Your choice?  "

# Replies to "Your choice ?  ": outside 1..42 or not a number end the program
# with status 2; 42 written in other bases, or with an underscore, runs
# formula 42 (unsatisfiable).
number_case() { # name reply expected(bad|42)
  make_input "number_$1" "w(b'2\\n' + $2 + b'\\n3\\n')"
  run_vorn "number_$1" ""
  local ok=1
  if [ "$3" = bad ]; then
    [ "$rc" -eq 2 ] && [ -s "$err" ] && ! has_line "$sat" && ! has_line "$unsat" &&
      [ "$(tail -c 15 "$out")" = "Your choice ?  " ] && ok=0
    report "number_$1" "$ok" "status 2 and a diagnostic, nothing decided"
  else
    [ "$rc" -eq 0 ] && [ "$(count_lines "$unsat")" -eq 1 ] && [ ! -s "$err" ] &&
      [ "$(last_line)" = "Your choice?  --- END ---" ] && ok=0
    report "number_$1" "$ok" "formula 42 decided unsatisfiable, then --- END --- with status 0"
  fi
}
number_case zero "b'0'" bad
number_case 43 "b'43'" bad
number_case minus_1 "b'-1'" bad
number_case minus_42 "b'-42'" bad
number_case plus_42 "b'+42'" bad
number_case empty "b''" bad
number_case leading_blank "b' 42'" bad
number_case trailing_blank "b'42 '" bad
number_case carriage_return "b'42\\r'" bad
number_case letters "b'abc'" bad
number_case huge "b'9' * 40" bad
number_case huge_hex "b'0x' + b'f' * 40" bad
number_case hex_43 "b'0x2b'" bad
number_case hex_no_digits "b'0x'" bad
number_case upper_hex_prefix "b'0X2a'" bad
number_case octal_digit_8 "b'0o8'" bad
number_case binary_digit_2 "b'0b2'" bad
number_case leading_underscore "b'_42'" bad
number_case nul "b'4\\x002'" bad
number_case decimal_42 "b'42'" 42
number_case leading_zero_042 "b'042'" 42
number_case hex_0x2a "b'0x2a'" 42
number_case octal_0o52 "b'0o52'" 42
number_case binary_0b101010 "b'0b101010'" 42
number_case underscore_4_2 "b'4_2'" 42

tools=$(dirname "$vorn")/../tools
if [ -x "$tools/vorn-check" ] && [ -x "$tools/vorn-gen" ] && [ -x "$tools/vorn-mc" ]; then
  check=$tools/vorn-check gen=$tools/vorn-gen mc=$tools/vorn-mc

  # Runs a shell command; sets rc, elapsed, out, err as run_vorn does.
  run_tool() { # name command
    local start end
    start=$(date +%s%N)
    timeout -s KILL "$case_timeout" bash -c "$2" </dev/null \
      >"$work/$1.out" 2>"$work/$1.err"
    rc=$?
    end=$(date +%s%N)
    elapsed=$(((end - start) / 1000000000)).$(printf '%02d' $((((end - start) / 10000000) % 100)))
    out="$work/$1.out"
    err="$work/$1.err"
  }

  # Case: the status, a line of the output that starts so ("" for an empty
  # output) and a piece of standard error ("" for none).
  tool_case() { # name command status output-line-start stderr-piece
    run_tool "$1" "$2"
    local ok=1
    if [ "$rc" -eq "$3" ]; then
      ok=0
      if [ -n "$4" ]; then grep -aq -- "^$4" "$out" || ok=1; else [ -s "$out" ] && ok=1; fi
      if [ -n "$5" ]; then grep -aqF -- "$5" "$err" || ok=1; else [ -s "$err" ] && ok=1; fi
    fi
    report "$1" "$ok" "status $3, output ${4:+starting \"$4\"}${4:-empty}, stderr ${5:+with \"$5\"}${5:-empty}"
  }

  echo "== endless and hostile input to vorn-check and vorn-mc"
  tool_case check_dev_zero "$check -F /dev/zero" 1 \
    "/dev/zero:1: error: the line is longer than 16777216 bytes" \
    "'/dev/zero' is longer than 67108864 bytes; the rest of it is not read"
  tool_case check_dev_zero_on_stdin "$check -F - </dev/zero" 1 \
    "-:1: error: the line is longer than 16777216 bytes" \
    "standard input is longer than 67108864 bytes"
  tool_case check_random_bytes "head -c 200000 /dev/urandom | $check -F - --jobs=4" 1 "-:1: " ""
  tool_case check_yes_under_ulimit_v \
    "ulimit -v 1000000; yes p | head -n 2000 | $check -F - --jobs=4 | tail -n 1" 0 \
    "-:2000: satisfiable" ""
  tool_case check_few_descriptors \
    "ulimit -n 24; for i in \$(seq 41); do echo \"<<1>>X p\$i\"; done | $check -F - --jobs=32 | grep -c satisfiable" 0 "41" ""
  tool_case mc_dev_zero "$mc /dev/zero p" 2 "" \
    "'/dev/zero' is longer than 268435456 bytes; it is not read"
  tool_case mc_empty_model "$mc /dev/null p" 2 "" \
    "/dev/null: the JSON does not parse at line 1, column 1"
  tool_case mc_number_beyond_double "printf '{\"agents\": 1e400}' | $mc - p" 2 "" \
    "the JSON does not parse at line 1, column 12: number overflow parsing '1e400'"

  echo "== standard output that cannot be written (/dev/full)"
  full='cannot write to standard output'
  tool_case full_vorn_one_shot "$vorn -o -f p >/dev/full" 1 "" "$full"
  tool_case full_vorn_dialogue "printf '1\\np\\n3\\n' | $vorn >/dev/full" 1 "" "$full"
  tool_case full_vorn_help "$vorn -help >/dev/full" 1 "" "$full"
  tool_case full_check "$check -f p -f q --jobs=2 >/dev/full" 1 "" "$full"
  tool_case full_check_csv "$check --format=csv -f p >/dev/full" 1 "" "$full"
  tool_case full_check_help "$check --help >/dev/full" 1 "" "$full"
  tool_case full_gen "$gen disj_width 1..5 >/dev/full" 1 "" "$full"
  tool_case full_gen_help "$gen --help >/dev/full" 1 "" "$full"
  tool_case full_mc_help "$mc --help >/dev/full" 1 "" "$full"
else
  echo "== (vorn-check, vorn-gen and vorn-mc not found in $tools: their cases are skipped)"
fi

echo "$((cases - failures)) passed, $failures failed"
[ "$failures" -eq 0 ]
