#!/usr/bin/env bash
# Runs a table of script cases through xtalrun.
# usage: run_cases.sh XTALRUN CASES_FILE WORK_DIR [XTALRUN_OPTION]
# A case file holds cases, each:
#   === name
#   script lines
#   --- out
#   expected standard output (exact)
#   --- error
#   LINE: text the error message must contain   (the run must fail at that line)
# Without "--- error" the run must succeed with nothing on standard error.
set -u
runner=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
cases=$2
work=$3
option=${4:-}
rm -rf "$work"
mkdir -p "$work"
awk -v dir="$work" '
  /^=== / { n++; name=substr($0, 5); part="xtal"; printf "%s\n", name > (dir "/" n ".name"); printf "" > (dir "/" n ".xtal"); printf "" > (dir "/" n ".out"); next }
  /^--- out$/ { part="out"; next }
  /^--- error$/ { part="err"; printf "" > (dir "/" n ".err"); next }
  n > 0 { print > (dir "/" n "." part) }
' "$cases"
failed=0
total=0
for src in "$work"/*.xtal; do
  base=${src%.xtal}
  name=$(cat "$base.name")
  total=$((total + 1))
  actual_out=$(cd "$work" && "$runner" $option "$(basename "$src")" 2>"$base.stderr"; echo "rc=$?")
  rc=${actual_out##*rc=}
  actual_out=${actual_out%rc=*}
  expected_out=$(cat "$base.out"; echo x)
  expected_out=${expected_out%x}
  if [ -f "$base.err" ]; then
    expect=$(head -n 1 "$base.err")
    line=${expect%%:*}
    text=${expect#*: }
    if [ "$rc" != 1 ] || ! grep -qF -- ":$line: error:" "$base.stderr" || ! grep -qF -- "$text" "$base.stderr"; then
      echo "FAIL [$name]: expected error at line $line containing '$text', got rc=$rc:"
      cat "$base.stderr"
      failed=$((failed + 1))
      continue
    fi
  elif [ "$rc" != 0 ] || [ -s "$base.stderr" ]; then
    echo "FAIL [$name]: rc=$rc"
    cat "$base.stderr"
    failed=$((failed + 1))
    continue
  fi
  if [ "$actual_out" != "$expected_out" ]; then
    echo "FAIL [$name]: output differs"
    diff <(printf '%s' "$expected_out") <(printf '%s' "$actual_out") | head -20
    failed=$((failed + 1))
  fi
done
echo "$((total - failed))/$total cases passed ($(basename "$cases"))"
[ "$failed" = 0 ]
