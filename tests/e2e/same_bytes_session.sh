# The session whose saved file every build must write byte for byte alike
# (same_file_as_native.sh; the page's tests type the same keys, see
# tests/web/page_test.js). Sourced after lib.sh.

# One whole session, ending with a Save under $1 and Ctrl-C.
session() {
    e2e_start
    e2e_wait_for "<Press any key>"
    e2e_keys Space
    e2e_wait_gone "<Press any key>"
    e2e_wait_for "╡ Press <F10> For Menu ╞"

    e2e_add_criterion 9 "Größe" + 2
    e2e_add_criterion 10 "Prix à payer" - -1
    e2e_add_criterion 11 "Lärm" - 4
    e2e_add_criterion 12 "Ruhe" + -4
    e2e_step "the second criterion deleted"
    e2e_keys Down
    e2e_keys DC
    e2e_wait_cells 10 10 40 "Lärm"
    e2e_wait_cells 11 10 40 "Ruhe"

    e2e_step "objects and their ratings"
    e2e_keys F10 i Enter
    e2e_wait_for "╡ Press <ESC> To Return ╞"
    e2e_add_object "Café Noir" 5 2 3
    e2e_add_object "Thé" 1 4 4
    e2e_add_object "Zebra ½" 3 3 1
    e2e_wait_for "Ranking :"
    e2e_keys Escape
    e2e_wait_for "╡ Press <F10> For Menu ╞"
    e2e_wait_gone "Press <ESC> To Return"

    e2e_step "Save as $1"
    e2e_keys F10 s Enter
    e2e_wait_for "Enter file name"
    e2e_type "$1"
    e2e_wait_for "$1"
    e2e_keys Enter
    e2e_wait_gone "Enter file name"
    e2e_wait_cells 5 9 60 "$1"
    e2e_keys C-c
    e2e_expect_status 0
    _e2e_tmux kill-server
}
