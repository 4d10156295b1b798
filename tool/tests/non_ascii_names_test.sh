#!/usr/bin/env bash
# Names that are not ASCII on the command line: a sheet imported to them
# and the file ranked back, by the name as typed, on every build. Under
# wine the arguments pass through the Windows command line.
#   [SIFTSORT_LAUNCH="wine ..."] bash non_ascii_names_test.sh SIFTSORT_TOOL
set -u
tool=$1
launch=${SIFTSORT_LAUNCH:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export LANG=C.UTF-8
printf 'Object,Price (-3)\r\nAlpha,2\r\nBravo,4\r\n' > sheet.csv

failed=0
for name in café.ss Ωμέγα.ss 表.ss; do
  # shellcheck disable=SC2086 # the launcher is a command and its arguments
  out=$($launch "$tool" import sheet.csv "$name" 2>&1) || { echo "FAIL: import to $name: $out"; failed=1; continue; }
  [ "$(stat -c %s "$name" 2> /dev/null)" = 1811 ] || { echo "FAIL: no data file under the name $name: $(ls)"; failed=1; }
  # shellcheck disable=SC2086
  out=$($launch "$tool" rank "$name" 2>&1) || { echo "FAIL: rank $name: $out"; failed=1; continue; }
  case $out in *"1        -6  Alpha"*"2       -12  Bravo"*) ;; *) echo "FAIL: rank $name printed: $out"; failed=1 ;; esac
done
[ "$failed" -eq 0 ] && echo "non-ASCII names: every check passed"
exit "$failed"
