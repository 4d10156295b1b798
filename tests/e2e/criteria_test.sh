# The criteria list in a real terminal: add, cancel, edit and remove
# criteria with real keys, and read each row back: name, sign, sign colour
# and the slider's marker.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

NAME_COL=10
SIGN_COL=52
SLIDER_LEFT=55
SLIDER_STRIP='├────♦────┤'

# Bright white on blue, the card; on black, the selection bar.
CARD='15 4 -'
BAR='15 0 -'

# Waits until the cell shows the style ("FG BG FLAGS").
wait_style() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [ "$(e2e_style_at "$1" "$2")" = "$3" ]; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "row $1 column $2 is not '$3' but '$(e2e_style_at "$1" "$2")'"
        sleep 0.05
    done
}

# The list is idle with the bar on row $1: the name cells and the blank
# beside the sign are highlighted, which no editor phase does to both.
wait_bar_on() {
    wait_style "$1" $((NAME_COL + 20)) "$BAR"
    wait_style "$1" $((SIGN_COL + 1)) "$BAR"
}

wait_row_shown() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [ "$(e2e_cells "$1" $SLIDER_LEFT 11)" = "$SLIDER_STRIP" ]; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "row $1 shows no slider"
        sleep 0.05
    done
}

# The one slider position whose look differs from the slider's left end.
marker_col() {
    local end found= c
    end=$(e2e_style_at "$1" $SLIDER_LEFT)
    for c in 56 57 58 59 60 61 62 63 64 65; do
        if [ "$(e2e_style_at "$1" $c)" != "$end" ]; then
            [ -n "$found" ] && { echo "several"; return; }
            found=$c
        fi
    done
    echo "${found:-none}"
}

expect_row() {  # row name sign marker-column
    local name sign marker
    name=$(e2e_cells "$1" $NAME_COL 40)
    sign=$(e2e_cells "$1" $SIGN_COL 1)
    marker=$(marker_col "$1")
    [ "$name" = "$2" ] || e2e_fail "row $1: name '$name', expected '$2'"
    [ "$sign" = "$3" ] || e2e_fail "row $1: sign '$sign', expected '$3'"
    [ "$(e2e_cells "$1" $SLIDER_LEFT 11)" = "$SLIDER_STRIP" ] || e2e_fail "row $1: no slider"
    [ "$marker" = "$4" ] || e2e_fail "row $1: marker at column $marker, expected $4"
}

expect_style() {
    local got
    got=$(e2e_style_at "$1" "$2")
    case " $3 " in *" $got "*) ;; *) e2e_fail "row $1 column $2 looks '$got', expected one of: $3" ;; esac
}

expect_blank_row() {
    [ -z "$(e2e_cells "$1" $NAME_COL 56)" ] || e2e_fail "row $1 is not blank: '$(e2e_cells "$1" $NAME_COL 56)'"
}

e2e_start
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_expect_text "Press <F10> For Menu"
wait_bar_on 9

e2e_step "a criterion accepted as offered"
e2e_keys IC
wait_row_shown 9
e2e_type "Price"
e2e_wait_for "Price"
e2e_keys Enter Enter Enter
wait_bar_on 9

e2e_step "a name with an accented letter, sign -, lowest priority"
e2e_keys IC
wait_row_shown 10
e2e_type "Café"
e2e_wait_for "Café"
e2e_keys Enter
e2e_type "-"
e2e_keys Enter Left Left Left Left Left Enter
wait_bar_on 9

e2e_step "highest priority"
e2e_keys IC
wait_row_shown 11
e2e_type "Noise level"
e2e_wait_for "Noise level"
e2e_keys Enter Enter Right Right Right Right Right Enter
wait_bar_on 9

e2e_step "a creation cancelled in the name"
e2e_keys IC
wait_row_shown 12
e2e_type "xyz"
e2e_wait_for "xyz"
e2e_keys Escape
e2e_wait_gone "xyz"
e2e_keys Enter Enter
wait_bar_on 9
expect_blank_row 12

e2e_step "the rows as shown, the bar on row 11"
e2e_keys Down Down
wait_bar_on 11
expect_row 9 "Price" "+" 60
expect_row 10 "Café" "-" 56
expect_row 11 "Noise level" "+" 64
expect_style 9 $NAME_COL "$CARD"
expect_style 9 $SIGN_COL "2 4 -"
expect_style 9 60 "$BAR"
# Light red: a bright colour, or bold red where the terminal has only eight.
expect_style 10 $SIGN_COL "9 4 - 1 4 b"
expect_style 10 56 "$BAR"
expect_style 11 $SIGN_COL "2 0 -"
expect_style 11 64 "$CARD"
expect_blank_row 12

e2e_step "Delete of the last criterion moves the bar up"
e2e_keys DC
wait_bar_on 10
expect_blank_row 11
expect_row 9 "Price" "+" 60
expect_row 10 "Café" "-" 56

e2e_step "Enter edits the selected criterion"
e2e_keys Enter
e2e_type "!"
e2e_wait_for "!Café"
e2e_keys Enter
e2e_type "+"
e2e_keys Enter Right Enter
wait_bar_on 10
e2e_keys Up
wait_bar_on 9
expect_row 10 "!Café" "+" 57
expect_style 10 $SIGN_COL "2 4 -"
expect_row 9 "Price" "+" 60

e2e_step "Ctrl-C ends the program and hands the terminal back"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
