# The terminal's size: at 80 x 24 (most terminals' default) the screen
# shows without its last row, which holds only shadow; a smaller terminal
# shows a message with the size needed, the size now and the way out,
# redrawn on every resize, and keys typed meanwhile are not acted on; a
# larger one shows the screen centred, blank around it in the terminal's
# own colours.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

MENU_ROW="  lIst  Load  Save  Help  Exit  Wipe"
BOTTOM="╚══════════════════════════╡ Press <F10> For Menu ╞══════════════════════════╝▒"

e2e_step "80 x 24: rows 0 to 23, and the program runs as usual"
e2e_start -x 80 -y 24
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_cells 0 0 36 "$MENU_ROW"
e2e_wait_cells 22 0 80 "$BOTTOM"
e2e_expect_cells 23 0 80 " $(printf "▒%.0s" $(seq 78))"
e2e_keys IC
e2e_type "Price"
e2e_keys Enter Enter Enter
e2e_wait_cells 9 10 5 "Price"
e2e_keys C-c
e2e_expect_status 0

e2e_step "79 x 24: the message, redrawn as the size changes; keys wait"
_e2e_tmux kill-server
e2e_start -x 79 -y 24
e2e_wait_for "Please make the terminal at least 80 x 24 (it is 79 x 24 now). Ctrl-C ends the"
e2e_expect_text "program."
e2e_wait_gone "Sift & Sort"
e2e_keys Space Enter
e2e_resize 100 20
e2e_wait_for "Please make the terminal at least 80 x 24 (it is 100 x 20 now). Ctrl-C ends the program."
e2e_resize 40 30
e2e_wait_for "(it is 40 x 30 now)."
e2e_expect_text "Please make the terminal"
e2e_resize 80 24
e2e_wait_gone "Please make the terminal"
# The keys pressed meanwhile did not close the about page.
e2e_wait_for "<Press any key>"
e2e_wait_cells 0 0 36 "$MENU_ROW"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_cells 22 0 80 "$BOTTOM"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored

e2e_step "120 x 40: the screen centred, blank around it"
_e2e_tmux kill-server
e2e_start -x 120 -y 40
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
# (40 - 25) / 2 = 7 rows above, (120 - 80) / 2 = 20 columns to the left.
e2e_wait_cells 7 20 36 "$MENU_ROW"
e2e_expect_cells 29 20 80 "$BOTTOM"
e2e_expect_cells 30 20 80 " $(printf "▒%.0s" $(seq 78))"
for row in 0 6 32 39; do
    [ -z "$(e2e_row $row | tr -d ' ')" ] || e2e_fail "row $row is not blank: $(e2e_row $row)"
done
for row in 7 15 30; do
    e2e_expect_cells $row 0 20 ""
    e2e_expect_cells $row 100 20 ""
done
# The cells around are in the terminal's own colours, not the screen's 07h:
# the rows above and below hold no colour change at all, and each row of
# the screen has its first colour change where the screen begins.
raw_row() { _e2e_tmux capture-pane -p -e -t "$E2E_TARGET" -S "$1" -E "$1"; }
for row in 0 6 32 39; do
    [ -z "$(raw_row $row)" ] || e2e_fail "row $row is not blank in the terminal's colours: $(raw_row $row | cat -v)"
done
for row in 7 15 31; do
    line=$(raw_row $row)
    [ "${line:0:22}" = "$(printf '%20s\e[')" ] ||
        e2e_fail "row $row does not start with 20 blanks in the terminal's colours: $(printf '%s' "$line" | cat -v)"
done
e2e_step "a resize back to 80 x 25 puts it at the top left"
e2e_resize 80 25
e2e_wait_cells 0 0 36 "$MENU_ROW"
e2e_wait_cells 22 0 80 "$BOTTOM"
e2e_keys C-c
e2e_expect_status 0

echo "PASS"
