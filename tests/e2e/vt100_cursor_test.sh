# A terminal that cannot hide its cursor (vt100): the cursor waits at the
# top left cell, which every screen leaves blank, and not wherever the last
# drawing ended (right of a slider, in a frame while a name is edited).
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

cursor_at() { _e2e_tmux display -p -t "$E2E_TARGET" '#{cursor_y} #{cursor_x}'; }

# Once the screen shows what was awaited, its update is over and the
# cursor must be parked.
expect_cursor_parked() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [ "$(cursor_at)" = "0 0" ]; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "$1: the cursor is at row, column $(cursor_at), not 0 0"
        sleep 0.05
    done
}

e2e_step "the about page"
e2e_start -e TERM=vt100
e2e_wait_for "<Press any key>"
expect_cursor_parked "the about page"

e2e_step "the main screen"
e2e_keys Space
e2e_wait_for "Press <F10> For Menu"
expect_cursor_parked "the main screen"

e2e_step "a name being typed"
e2e_keys IC
e2e_type "Price"
e2e_wait_cells 9 10 40 "Price"
expect_cursor_parked "the name field"

e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
echo "PASS"
