# What is the Windows console backend's own: the stand-in keys (Ctrl-N for
# Insert, Ctrl-F for F10), Backspace and an Alt chord in a name field, and
# the fatal report when standard input is no console.
#   SIFTSORT_LAUNCH="wine ..." bash tests/e2e/windows_console.sh siftsort.exe
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_start
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_for "╡ Press <F10> For Menu ╞"

e2e_step "Ctrl-F opens the menu as F10 does"
e2e_expect_cells 0 0 40 "  lIst  Load  Save  Help  Exit  Wipe"
before=$(e2e_style_at 0 3)
e2e_keys C-f
deadline=$((SECONDS + E2E_TIMEOUT))
until [ "$(e2e_style_at 0 2)" != "$(e2e_style_at 0 10)" ]; do
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "Ctrl-F highlighted no menu item"
    sleep 0.05
done
e2e_keys Escape
until [ "$(e2e_style_at 0 3)" = "$before" ] && [ "$(e2e_style_at 0 2)" = "$(e2e_style_at 0 10)" ]; do
    [ "$SECONDS" -ge "$deadline" ] && e2e_fail "Escape left the menu open"
    sleep 0.05
done

e2e_step "Ctrl-N adds a criterion as Insert does; Backspace; Alt chords type nothing"
e2e_keys C-n
e2e_wait_cells 9 55 11 "├────♦────┤"
e2e_type "Quality"
e2e_wait_cells 9 10 40 "Quality"
e2e_keys BSpace BSpace
e2e_wait_cells 9 10 40 "Quali"
e2e_keys M-x M-y
e2e_type "t"
e2e_wait_cells 9 10 40 "Qualit"
e2e_keys Escape
e2e_wait_cells 9 10 40 ""

e2e_step "Ctrl-C ends the program and hands the console back"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
e2e_wait_gone "Press <F10> For Menu"

e2e_step "a name that is not ASCII on the command line is the name Save offers"
_e2e_tmux kill-server 2>/dev/null
e2e_start "café.ss"
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_wait_cells 5 9 7 "café.ss"
_e2e_shows "File Error!" && e2e_fail "the name was refused"
e2e_keys C-c
e2e_expect_status 0

e2e_step "no console: the fatal report"
# shellcheck disable=SC2086  # the launcher is a command and its arguments
$E2E_LAUNCH "$E2E_PROGRAM" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err"
status=$?
[ "$status" -eq 1 ] || e2e_fail "status $status without a console, expected 1"
grep -qF "Critical error #0 : Undefinded error. " "$E2E_DIR/out" || e2e_fail "no report: $(cat -v "$E2E_DIR/out")"
grep -qF "$(printf '\tProgram run termanated.')" "$E2E_DIR/out" || e2e_fail "no end of report: $(cat -v "$E2E_DIR/out")"
grep -q "standard input is not a console" "$E2E_DIR/err" || e2e_fail "no cause given: $(cat "$E2E_DIR/err")"

echo "PASS"
