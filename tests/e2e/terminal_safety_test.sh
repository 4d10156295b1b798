# Names loaded from a data file never act on the terminal: a file whose
# criterion and object names hold escape sequences and control bytes is
# loaded through the menu and shown on both screens. The screen shows the
# code page 437 glyphs of those bytes, and a recording of every byte the
# program wrote to its terminal holds none of them raw. Exit then saves
# the names back byte for byte.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
HERE=$(cd "$(dirname "$0")" && pwd)
E2E_TIMEOUT=30
SIFTSORT=$E2E_PROGRAM
LOG=$E2E_DIR/terminal.log

# The names of make_image.py's "controls" set as the screen shows them.
CRITERIA=("Cost←[2Jx" "Title←]0;pwned•y" "Move◘♪◙z" "Csi¢1mq⌂")
OBJECTS=("Box←[2J←]2;gone•¢31m⌂◘♪◙End" "Bell••Tab○Q")
RATINGS=("Very low|Very high|High|Low" "Medium|Medium|Medium|Medium")

expect_object() {  # rank
    local j=$(($1 - 1)) k IFS='|' labels
    read -ra labels <<<"${RATINGS[j]}"
    e2e_wait_cells 7 13 3 "$1"
    e2e_wait_cells 6 12 51 "${OBJECTS[j]}"
    for k in 0 1 2 3; do
        e2e_wait_cells $((10 + k)) 13 40 "${CRITERIA[k]}"
        e2e_wait_cells $((10 + k)) 57 9 "${labels[k]}"
    done
}

python3 "$HERE/make_image.py" controls "$E2E_DIR/controls.ss" || e2e_fail "make_image.py failed"

e2e_step "the program on a recorded terminal"
# The recorder stands between the pane and the program: keys pass through
# to it and the pane shows what it writes.
E2E_PROGRAM=$(command -v python3)
launch=$E2E_LAUNCH
E2E_LAUNCH=
# shellcheck disable=SC2086  # the launcher is a command and its arguments
e2e_start -- "$HERE/pty_record.py" "$LOG" $launch "$SIFTSORT"
E2E_LAUNCH=$launch
E2E_PROGRAM=$SIFTSORT
e2e_wait_for "<Press any key>"
title=$(_e2e_tmux display -p -t "$E2E_TARGET" '#{pane_title}')
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_for "╡ Press <F10> For Menu ╞"

e2e_step "Load the file"
e2e_keys F10 l Enter
e2e_wait_for "Enter file name"
e2e_type "controls.ss"
e2e_wait_for "controls.ss"
e2e_keys Enter
e2e_wait_gone "Enter file name"
e2e_wait_cells 5 9 60 "controls.ss"

e2e_step "the criteria list shows the glyphs"
for k in 0 1 2 3; do e2e_wait_cells $((9 + k)) 10 40 "${CRITERIA[k]}"; done
e2e_wait_cells 13 10 40 ""
e2e_expect_text "╡ Press <F10> For Menu ╞"
e2e_expect_text "  lIst  Load  Save  Help  Exit  Wipe"

e2e_step "the object screen shows them too"
e2e_keys F10 i Enter
e2e_wait_for "╡ Press <ESC> To Return ╞"
expect_object 1
e2e_keys Down
expect_object 2
e2e_keys Up
expect_object 1
e2e_keys Escape
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_wait_gone "Press <ESC> To Return"
[ "$(_e2e_tmux display -p -t "$E2E_TARGET" '#{pane_title}')" = "$title" ] ||
    e2e_fail "the terminal's title changed to '$(_e2e_tmux display -p -t "$E2E_TARGET" '#{pane_title}')'"

e2e_step "Exit saves the names unchanged"
e2e_keys F10 e Enter
e2e_wait_for "│ controls.ss"
# The prompt's editor starts at the first character, inserting.
e2e_type "x"
e2e_wait_for "│ xcontrols.ss"
e2e_keys Enter
e2e_expect_status 0
cmp "$E2E_DIR/controls.ss" "$E2E_DIR/xcontrols.ss" >&2 || e2e_fail "the file Exit saved differs from the one loaded"

e2e_step "the bytes sent to the terminal"
report=$(python3 "$HERE/check_output.py" "$LOG") || e2e_fail "the program sent control bytes: $report"

echo "PASS"
