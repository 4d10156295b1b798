# Keys a keyboard or a terminal may lack, and bytes a terminal may send
# that are no keys: Ctrl-N does what Insert does and Ctrl-F what F10 does,
# on the main screen, on the object screen and in a field (where neither
# is typed as a glyph); Alt and a letter, which many terminals send as ESC
# and the letter, is no Esc and types nothing; mouse reports that a
# previous program left switched on are switched off, and those still
# sent type nothing.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

NAME_COL=10
EDGE="╡ Press <F10> For Menu ╞"
OBJECTS="╡ Press <ESC> To Return ╞"

e2e_step "the launcher leaves mouse and focus reporting on"
SIFTSORT=$E2E_PROGRAM
cat >"$E2E_DIR/mouse_on.sh" <<EOS
printf '\033[?1000h\033[?1002h\033[?1006h\033[?1004h'
exec $(_e2e_quote "$SIFTSORT")
EOS
E2E_PROGRAM=/bin/sh
e2e_start -- "$E2E_DIR/mouse_on.sh"
E2E_PROGRAM=$SIFTSORT
e2e_wait_for "<Press any key>"
for flag in mouse_any_flag mouse_button_flag mouse_sgr_flag; do
    [ "$(_e2e_tmux display -p -t "$E2E_TARGET" "#{$flag}")" = 0 ] || e2e_fail "$flag is still on"
done
e2e_keys Space
e2e_wait_for "$EDGE"

e2e_step "Ctrl-N on the main screen adds a criterion, as Insert does"
e2e_keys C-n
e2e_type "Price"
e2e_wait_cells 9 $NAME_COL 40 "Price"
e2e_keys Enter Enter Enter
e2e_wait_cells 9 55 11 "├────♦────┤"

e2e_step "Ctrl-O adds one too; in a field: Ctrl-N switches to overwriting, Ctrl-F types nothing"
e2e_keys C-o
e2e_type "abc"
e2e_wait_cells 10 $NAME_COL 40 "abc"
e2e_keys Left Left C-n
e2e_type "X"
e2e_wait_cells 10 $NAME_COL 40 "aXc"
e2e_keys C-f C-n
e2e_type "Y"
e2e_wait_cells 10 $NAME_COL 40 "aXYc"
e2e_keys Enter Enter Enter
e2e_wait_cells 10 55 11 "├────♦────┤"
e2e_expect_cells 10 $NAME_COL 40 "aXYc"

e2e_step "Alt-b while editing a name: no Esc, no letter"
e2e_keys Up Enter
e2e_keys M-b
e2e_type "Q"
e2e_wait_cells 9 $NAME_COL 40 "QPrice"
e2e_keys M-b M-x M-Enter
e2e_type "Z"
e2e_wait_cells 9 $NAME_COL 40 "QZPrice"

e2e_step "mouse reports still sent type nothing"
# A click, its release and a wheel notch at column 38, row 14, in the old
# form and in the SGR form.
e2e_keys -H 1b 5b 4d 20 46 2e 1b 5b 4d 23 46 2e 1b 5b 4d 60 46 2e
e2e_keys -H 1b 5b 3c 30 3b 33 38 3b 31 34 4d 1b 5b 3c 30 3b 33 38 3b 31 34 6d
e2e_keys -H 1b 5b 49 1b 5b 4f
e2e_type "W"
e2e_wait_cells 9 $NAME_COL 40 "QZWPrice"
e2e_keys Enter Enter Enter
e2e_wait_cells 9 $NAME_COL 40 "QZWPrice"

e2e_step "Ctrl-F on the main screen opens the menu, as F10 does"
e2e_keys C-f Enter
e2e_wait_for "$OBJECTS"

e2e_step "Ctrl-N on the object screen adds an object"
e2e_keys C-n
e2e_type "Car"
e2e_wait_cells 6 12 51 "Car"
# The name, then a rating for each of the two criteria.
e2e_keys Enter Enter Enter
e2e_wait_cells 7 13 3 "1"
e2e_expect_cells 6 12 51 "Car"
e2e_expect_cells 10 13 40 "QZWPrice"
e2e_step "Ctrl-F there means nothing, as F10 there does"
before=$(e2e_screen)
e2e_keys C-f
e2e_type "x"
# Insert and Esc after them, seen to open and drop a new object, show that
# both were read; the screen must then be as it was.
e2e_keys C-n
e2e_wait_cells 6 12 51 ""
e2e_keys Escape
e2e_wait_cells 6 12 51 "Car"
[ "$(e2e_screen)" = "$before" ] || e2e_fail "Ctrl-F or x changed the object screen"
e2e_keys Escape
e2e_wait_for "$EDGE"
e2e_wait_gone "$OBJECTS"
e2e_step "and the object is there when the screen opens again"
e2e_keys C-f Enter
e2e_wait_for "$OBJECTS"
e2e_wait_cells 6 12 51 "Car"

e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
echo "PASS"
