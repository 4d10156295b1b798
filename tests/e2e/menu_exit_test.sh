# The menu's Exit as the way out: it ends the program only once a file has
# been written. A refused overwrite and an Escape at the prompt keep it
# running and leave the files alone; an Exit that saves ends it with
# status 0 and the terminal as it was.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
HERE=$(cd "$(dirname "$0")" && pwd)
E2E_TIMEOUT=30

expect_running() {
    case $(e2e_process_state "$(e2e_pid)") in gone | Z | X) e2e_fail "the program has ended" ;; esac
    [ ! -e "$E2E_RUN/rc" ] || e2e_fail "the program ended with status $(cat "$E2E_RUN/rc")"
}

data_files() { (cd "$E2E_DIR" && ls -A -- *.ss); }

python3 "$HERE/make_image.py" empty "$E2E_DIR/empty.image" || e2e_fail "make_image.py failed"
printf 'keep me\n' >"$E2E_DIR/keep.ss"

e2e_start
e2e_wait_for "<Press any key>"
e2e_keys Space
e2e_wait_gone "<Press any key>"
e2e_wait_for "╡ Press <F10> For Menu ╞"

e2e_step "Exit onto an existing file, the overwrite refused"
e2e_keys F10 e Enter
e2e_wait_for "Enter file name"
e2e_type "keep.ss"
e2e_wait_for "│ keep.ss"
e2e_keys Enter
e2e_wait_for "File already exists!"
e2e_expect_text "Overwrite? (y/N)"
e2e_keys n
e2e_wait_gone "File already exists!"
e2e_wait_for "Enter file name"
e2e_expect_text "│ keep.ss"
expect_running

e2e_step "Escape at the prompt: back on the main screen"
e2e_keys Escape
e2e_wait_gone "Enter file name"
e2e_wait_for "╡ Press <F10> For Menu ╞"
expect_running
[ "$(cat "$E2E_DIR/keep.ss")" = "keep me" ] || e2e_fail "keep.ss was changed"
[ "$(data_files)" = "keep.ss" ] || e2e_fail "files written: $(data_files)"

e2e_step "Exit to a new file"
e2e_keys F10 e Enter
e2e_wait_for "│ keep.ss"
e2e_type "new"
e2e_wait_for "│ newkeep.ss"
e2e_keys Enter
e2e_expect_status 0
e2e_expect_tty_restored
e2e_wait_gone "Press <F10> For Menu"
cmp "$E2E_DIR/empty.image" "$E2E_DIR/newkeep.ss" >&2 || e2e_fail "newkeep.ss is not an empty data file"
[ "$(cat "$E2E_DIR/keep.ss")" = "keep me" ] || e2e_fail "keep.ss was changed"

echo "PASS"
