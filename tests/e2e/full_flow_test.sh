# A whole session with real keys: three criteria with signed priorities,
# four objects rated on them, the ranking read back rank by rank, Save,
# an Exit left at its prompt, a real Exit; then a second run that loads the
# file and shows the same ranking. The saved file must equal, byte for
# byte, the image that make_image.py builds from the same data.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
HERE=$(cd "$(dirname "$0")" && pwd)
E2E_TIMEOUT=30

LABELS=("" "Very low" "Low" "Medium" "High" "Very high")

# The slider cell whose look differs from the slider's left end.
marker_col() {
    local end found= c
    end=$(e2e_style_at "$1" 55)
    for c in 56 57 58 59 60 61 62 63 64 65; do
        if [ "$(e2e_style_at "$1" $c)" != "$end" ]; then
            [ -n "$found" ] && { echo several; return; }
            found=$c
        fi
    done
    echo "${found:-none}"
}

# A criteria row on the main screen: name, sign, marker column. The sign
# cell shows "+" before any key of the priority step has arrived, so the
# marker is waited for, not read at once.
expect_criterion_row() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    e2e_wait_cells "$1" 10 40 "$2"
    e2e_expect_cells "$1" 52 1 "$3"
    e2e_expect_cells "$1" 55 11 "├────♦────┤"
    until [ "$(marker_col "$1")" = "$4" ]; do
        [ "$SECONDS" -ge "$deadline" ] && e2e_fail "row $1: marker at $(marker_col "$1"), expected $4"
        sleep 0.05
    done
}

# The object screen shows rank $1: the object's name and its ratings.
expect_rank() {  # rank name rating...
    local rank=$1 name=$2 k=0
    shift 2
    e2e_wait_cells 7 13 3 "$rank"
    e2e_expect_cells 6 12 51 "$name"
    for r in "$@"; do
        e2e_expect_cells $((10 + k)) 57 9 "${LABELS[r]}"
        k=$((k + 1))
    done
}

expect_ranking() {
    e2e_expect_cells 10 13 40 "Price"
    e2e_expect_cells 11 13 40 "Quality"
    e2e_expect_cells 12 13 40 "Support"
    e2e_expect_cells 13 13 40 ""
    expect_rank 1 Charlie 5 5 5
    e2e_keys Up Down
    expect_rank 2 Bravo 2 4 1
    e2e_keys Down
    expect_rank 3 Delta 1 3 2
    e2e_keys Down
    expect_rank 4 Alpha 4 3 2
    # Down at the last rank stays there: the Up lands on rank 3.
    e2e_keys Down Up
    expect_rank 3 Delta 1 3 2
    e2e_keys Up Up
    expect_rank 1 Charlie 5 5 5
}

open_menu_item() {  # hot letter
    e2e_keys F10 "$1" Enter
}

open_object_screen() {
    open_menu_item i
    e2e_wait_for "╡ Press <ESC> To Return ╞"
    e2e_wait_for "Ranking :"
}

start_on_main_screen() {
    e2e_start
    e2e_wait_for "<Press any key>"
    e2e_keys Space
    e2e_wait_gone "<Press any key>"
    e2e_wait_for "╡ Press <F10> For Menu ╞"
}

files_here() { (cd "$E2E_DIR" && ls -A | grep -vxE '\.run-[0-9]+|expected.ss'); }

python3 "$HERE/make_image.py" ranked "$E2E_DIR/expected.ss" || e2e_fail "make_image.py failed"


# Types NAME at the file-name prompt and waits until the command is done
# and the main screen shows the name.
give_file_name() {
    e2e_wait_for "Enter file name"
    e2e_type "$1"
    e2e_wait_for "$1"
    e2e_keys Enter
    e2e_wait_gone "Enter file name"
    e2e_wait_cells 5 9 60 "$1"
}

e2e_step "three criteria: Price -3, Quality +5, Support +2"
start_on_main_screen
e2e_add_criterion 9 Price - -2
e2e_add_criterion 10 Quality + 0
e2e_add_criterion 11 Support + -3
expect_criterion_row 11 Support + 57
expect_criterion_row 9 Price - 58
expect_criterion_row 10 Quality + 60

e2e_step "four objects on the object screen"
open_object_screen
e2e_add_object Alpha 4 3 2
e2e_add_object Bravo 2 4 1
e2e_add_object Charlie 5 5 5
e2e_add_object Delta 1 3 2
# The last edit is over once the screen is back on rank 1.
e2e_wait_cells 6 12 51 Charlie

e2e_step "the ranking, rank by rank"
expect_ranking
e2e_keys Escape
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_wait_gone "Press <ESC> To Return"

e2e_step "Exit left at its prompt with Escape"
open_menu_item e
e2e_wait_for "Enter file name"
e2e_keys Escape
e2e_wait_gone "Enter file name"
e2e_wait_for "╡ Press <F10> For Menu ╞"
pid=$(e2e_pid)
case $(e2e_process_state "$pid") in gone | Z | X) e2e_fail "the program ended after Escape at the Exit prompt" ;; esac
[ -z "$(files_here)" ] || e2e_fail "files written: $(files_here)"
[ ! -e "$E2E_RUN/rc" ] || e2e_fail "the program ended with status $(cat "$E2E_RUN/rc")"

e2e_step "Save"
open_menu_item s
give_file_name flow.ss
[ "$(files_here)" = "flow.ss" ] || e2e_fail "files after Save: $(files_here)"
cmp "$E2E_DIR/expected.ss" "$E2E_DIR/flow.ss" >&2 || e2e_fail "the saved file differs from the expected image"

e2e_step "Exit over the same file"
rm "$E2E_DIR/flow.ss"
open_menu_item e
e2e_wait_for "Enter file name"
e2e_expect_text "│ flow.ss"
e2e_keys Enter
e2e_expect_status 0
e2e_expect_tty_restored
e2e_wait_gone "Press <F10> For Menu"
cmp "$E2E_DIR/expected.ss" "$E2E_DIR/flow.ss" >&2 || e2e_fail "the file Exit saved differs from the expected image"

e2e_step "a second run loads the file"
_e2e_tmux kill-server
start_on_main_screen
open_menu_item l
give_file_name flow.ss
expect_criterion_row 9 Price - 58
expect_criterion_row 10 Quality + 60
expect_criterion_row 11 Support + 57
open_object_screen
expect_ranking
e2e_keys Escape
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
cmp "$E2E_DIR/expected.ss" "$E2E_DIR/flow.ss" >&2 || e2e_fail "the file changed without a Save"

echo "PASS"
