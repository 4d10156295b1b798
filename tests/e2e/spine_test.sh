# The program on a real terminal: the about page, the main screen's box
# characters and colours, monochrome, Ctrl-C, and no terminal at all
# (the terminal's sizes: sizes_test.sh).
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

e2e_step "about page, then the main screen in colour"
e2e_start
e2e_wait_for "<Press any key>"
e2e_expect_text "Sift & Sort"
e2e_expect_text "Version 1.a"
e2e_keys Space
e2e_wait_gone "Version 1.a"
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_expect_text "╔══════════╗  ╔══════════╗"
e2e_expect_text "║ Criteria ║▒ ║   List   ║▒"
e2e_expect_text "╟─────────────────────────« Sift & Sort Team 2026 »──────────────────────────╢▒"
[ "$(e2e_row 23)" = " $(printf "▒%.0s" $(seq 78))" ] || e2e_fail "the shadow row is wrong: $(e2e_row 23)"

# Bright white on blue (bold white where the terminal has 8 colours).
card=$(e2e_style_at 7 10)
case $card in "15 4 -" | "7 4 b") ;; *) e2e_fail "the card's text looks '$card'" ;; esac
# The criteria bar: the card's highlight is bright white on black.
bar=$(e2e_style_at 9 10)
case $bar in "15 0 -" | "7 0 b") ;; *) e2e_fail "the bar looks '$bar'" ;; esac
# A hot letter of the menu row is blue on cyan: PC colours are not ANSI's.
hot=$(e2e_style_at 0 3)
[ "$hot" = "4 6 -" ] || e2e_fail "the hot letter looks '$hot'"
# The notice box's red on light grey is not in use yet; the plain 07h cells are.
plain=$(e2e_style_at 23 0)
[ "$plain" = "7 0 -" ] || e2e_fail "the area beside the box looks '$plain'"

e2e_step "Ctrl-C ends with status 0 and the terminal as it was"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
e2e_wait_gone "Press <F10> For Menu"

# Monochrome: no colour but black, grey and white; the bar is black on grey.
e2e_step "the monochrome argument"
_e2e_tmux kill-server
e2e_start -- m
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_for "╡ Press <F10> For Menu ╞"
bad=$(e2e_colours_used | grep -vxE '0|7|8|15' | tr '\n' ' ')
[ -z "$bad" ] || e2e_fail "colours in use with the monochrome argument: $bad"
bar=$(e2e_style_at 9 10)
[ "$bar" = "0 7 -" ] || e2e_fail "the monochrome bar looks '$bar'"
e2e_keys C-c
e2e_expect_status 0

# NO_COLOR: no colours at all, the attributes of a monochrome display.
e2e_step "NO_COLOR"
_e2e_tmux kill-server
e2e_start -e NO_COLOR=1
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_for "╡ Press <F10> For Menu ╞"
# A monochrome start sets no mode: cells the program never fills show as
# the blank display they started as, shadows included.
e2e_expect_text "║ Criteria ║▒ ║   List   ║▒"
used=$(e2e_colours_used | tr '\n' ' ')
[ -z "$used" ] || e2e_fail "colours in use with NO_COLOR: $used"
bar=$(e2e_style_at 9 10)
[ "$bar" = "d d r" ] || e2e_fail "the NO_COLOR bar looks '$bar'"
hot=$(e2e_style_at 0 3)
[ "$hot" = "d d b" ] || e2e_fail "the NO_COLOR hot letter looks '$hot'"
text=$(e2e_style_at 7 10)
[ "$text" = "d d -" ] || e2e_fail "the NO_COLOR text looks '$text'"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored

e2e_step "no terminal: the fatal report"
"$E2E_PROGRAM" </dev/null >"$E2E_DIR/out" 2>"$E2E_DIR/err"
status=$?
[ "$status" -ne 0 ] || e2e_fail "status 0 without a terminal"
grep -qF "Critical error #0 : Undefinded error. " "$E2E_DIR/out" || e2e_fail "no report: $(cat -v "$E2E_DIR/out")"
grep -qF "$(printf '\tProgram run termanated.')" "$E2E_DIR/out" || e2e_fail "no end of report: $(cat -v "$E2E_DIR/out")"
[ "$(wc -l <"$E2E_DIR/err")" -eq 1 ] || e2e_fail "standard error is not one line: $(cat "$E2E_DIR/err")"
grep -q "standard input is not a terminal" "$E2E_DIR/err" || e2e_fail "no cause given: $(cat "$E2E_DIR/err")"
if grep -q $'\e' "$E2E_DIR/out"; then e2e_fail "escape codes on standard output without a terminal"; fi

echo "PASS"
