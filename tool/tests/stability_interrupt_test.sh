# Ctrl-C during a long stability run: a message, status 130, and nothing on
# standard output that could pass for a complete report. Before the count
# the tool warns that it will take long, and with standard error a file it
# writes lines of progress, from the first second on; the group's count
# goes the same way.
#   bash stability_interrupt_test.sh SIFTSORT_TOOL
set -u
tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sheet() {  # priority
  printf '"Object"'
  for k in 1 2 3 4 5 6 7 8 9 10; do printf ',"C%d (%s)"' "$k" "$1"; done
  printf '\r\n'
  for j in $(seq 1 20); do
    printf '"Option %d"' "$j"
    for k in 1 2 3 4 5 6 7 8 9 10; do printf ',%d' $(( (j * k + j) % 5 + 1 )); done
    printf '\r\n'
  done
}
sheet +5 > "$work/sheet.csv"
sheet +9 > "$work/for.csv"
sheet -9 > "$work/against.csv"
for f in sheet:big for:for against:against; do
  "$tool" import "$work/${f%:*}.csv" "$work/${f#*:}.dat" > /dev/null || { echo "FAIL: import $f"; exit 1; }
done

failed=0
# The whole space of ten criteria on one thread takes far longer than the
# moment before the interrupt; so do two members whose signs cross on all
# ten criteria.
for command in "stability $work/big.dat --within 8 --jobs 1" "group $work/for.dat $work/against.dat --full --jobs 1"; do
echo "-- $command"
# shellcheck disable=SC2086 # the words of the command
"$tool" $command > "$work/out" 2> "$work/err" &
pid=$!
# The interrupt goes once the tool has its handler in place, that is once
# the run has begun (SigCgt holds bit 1 for SIGINT).
catches_interrupt() {
  local mask
  mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$pid/status" 2> /dev/null)
  [ -n "$mask" ] && (( (16#$mask >> 1) & 1 ))
}
for _ in $(seq 1 200); do
  catches_interrupt && break
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.05
done
catches_interrupt || { echo "FAIL: the run never began to catch Ctrl-C"; kill -KILL "$pid" 2> /dev/null; exit 1; }
# The warning came before the count, and progress follows its first second.
head -1 "$work/err" | grep -q 'this count will take at least .*; Ctrl-C stops it' ||
  { echo "FAIL: no warning before the count:"; cat "$work/err"; failed=1; }
progress='^siftsort-tool: +[0-9]+ % of the settings done(, about [0-9]+ s left)?$'
for _ in $(seq 1 100); do
  grep -Eq "$progress" "$work/err" && break
  sleep 0.1
done
grep -Eq "$progress" "$work/err" || { echo "FAIL: no progress line in 10 s:"; cat "$work/err"; failed=1; }
grep -q $'\r' "$work/err" && { echo "FAIL: a terminal's carriage return in a file"; failed=1; }
kill -INT "$pid"
for _ in $(seq 1 100); do
  kill -0 "$pid" 2> /dev/null || break
  sleep 0.1
done
if kill -0 "$pid" 2> /dev/null; then
  kill -KILL "$pid"
  echo "FAIL: still running 10 s after Ctrl-C"
  exit 1
fi
wait "$pid"
status=$?
[ "$status" -eq 130 ] || { echo "FAIL: status $status, not 130"; failed=1; }
[ ! -s "$work/out" ] || { echo "FAIL: output after the interrupt:"; head -3 "$work/out"; failed=1; }
grep -q 'interrupted; no report written' "$work/err" || { echo "FAIL: no message:"; cat "$work/err"; failed=1; }
done
[ "$failed" -eq 0 ] && echo "interrupt: every check passed"
exit "$failed"
