# The hidden cursor follows the focus: after each key of a table of moves
# it stands on the focused item (the bar's first cell, the editing place,
# the slider's marker, the menu item, a notice's first line), for a screen
# reader that reads where the cursor is, and it stays hidden throughout.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

HERE=$(cd "$(dirname "$0")" && pwd)
python3 "$HERE/make_image.py" ranked "$E2E_DIR/ranked.ss" || e2e_fail "make_image.py failed"

# "COLUMN ROW VISIBLE" of the terminal's cursor. In the Windows console
# under wine, of the console's own, as console_cursor.exe sees it beside
# the program: wine moves the terminal's cursor only while it shows.
cursor() { _e2e_tmux display-message -p -t "$E2E_TARGET" '#{cursor_x} #{cursor_y} #{cursor_flag}'; }
if [ -n "${SIFTSORT_CONSOLE_CURSOR:-}" ]; then
    cp "$E2E_PROGRAM" "$E2E_DIR/siftsort.exe" || e2e_fail "no copy of the program"
    E2E_PROGRAM=$SIFTSORT_CONSOLE_CURSOR
    set -- cursor.txt siftsort.exe
    cursor() { cat "$E2E_DIR/cursor.txt" 2>/dev/null; }
else
    set --
fi

# Waits until the cursor is at row $1, column $2 and hidden, and the cells
# there show $3 (empty: not checked).
expect_cursor() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [ "$(cursor)" = "$2 $1 0" ] && { [ -z "$3" ] || [ "$(e2e_cells "$1" "$2" ${#3})" = "$3" ]; }; do
        [ "$SECONDS" -ge "$deadline" ] &&
            e2e_fail "$step: cursor (column row visible) '$(cursor)', expected '$2 $1 0' on '$3'"
        sleep 0.05
    done
}

e2e_start -- "$@" ranked.ss
e2e_wait_for "<Press any key>"

# Keys (tmux names; a word in quotes is typed) | row | column | text there.
moves=(
    "|6|20|"
    "Space|9|10|Price"
    "Down|10|10|Quality"
    "Down|11|10|Support"
    "Down|11|10|Support"
    "Up|10|10|Quality"
    "Enter|10|10|Quality"
    "Right Right|10|12|ality"
    "Enter|10|52|+"
    "Enter|10|60|"
    "Left|10|59|"
    "Enter|10|10|Quality"
    "F10|0|2|lIst"
    "Right Right|0|14|Save"
    "Left Left Enter|6|12|Charlie"
    "Down|6|12|Delta"
    "Enter|6|12|Delta"
    "End|6|12|Delta"
    "Right|6|13|elta"
    "Enter|10|57|Very low"
    "Right|10|57|Low"
    "Enter|11|57|Medium"
    "Escape|6|12|Delta"
    "Escape|9|10|Price"
    "F10 s Enter|12|9|ranked.ss"
    "Escape|9|10|Price"
    "F10 h Enter|5|20|To ADD"
    "Space|9|10|Price"
    "F10 w Enter|11|30|About to erase data!"
    "n|9|10|Price"
    "DC DC DC F10 Enter|11|30|No criteria defined !"
)
for move in "${moves[@]}"; do
    IFS='|' read -r keys row col text <<<"$move"
    step="after '$keys'"
    # shellcheck disable=SC2086  # one tmux key name a word
    [ -n "$keys" ] && e2e_keys $keys
    expect_cursor "$row" "$col" "$text"
done
e2e_step "the cursor followed ${#moves[@]} moves, hidden"

e2e_keys Space C-c
e2e_expect_tty_restored

# In a larger terminal the screen is centred, and the cursor with it.
if [ -n "${SIFTSORT_CONSOLE_CURSOR:-}" ]; then
    rm -f "$E2E_DIR/cursor.txt"
    set -- cursor.txt siftsort.exe
fi
e2e_start -x 100 -y 31 -- "$@" ranked.ss
e2e_wait_for "<Press any key>"
step="in a 100 x 31 terminal"
expect_cursor 9 30 "             Sift & Sort"
e2e_keys Space
expect_cursor 12 20 "Price"
e2e_keys F10 Right
expect_cursor 3 18 "Load"
e2e_step "in a larger terminal the cursor is on the focused item of the centred screen"
e2e_keys Escape C-c
e2e_expect_tty_restored
