# Every way out of the program hands the terminal back: the interrupt key,
# the ending signals, the terminal closing, and a suspend with fg between.
. "$(dirname "$0")/lib.sh"
e2e_init "$1"

start_on_main_screen() {
    e2e_start "$@"
    e2e_wait_for "<Press any key>"
    e2e_keys Space
    e2e_wait_for "╡ Press <F10> For Menu ╞"
    e2e_wait_gone "<Press any key>"
}

e2e_step "Ctrl-C"
start_on_main_screen
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored
e2e_wait_gone "Press <F10> For Menu"

# Each ending signal gives 128 + its number, as a shell reports a process
# the signal ended.
for sig in TERM:143 HUP:129 QUIT:131; do
    e2e_step "SIG${sig%:*}"
    _e2e_tmux kill-server
    start_on_main_screen
    kill -s "${sig%:*}" "$(e2e_pid)"
    e2e_expect_status "${sig#*:}"
    e2e_expect_tty_restored
    e2e_wait_gone "Press <F10> For Menu"
done

e2e_step "the terminal closes: the program sees its input end"
_e2e_tmux kill-server
start_on_main_screen --nohup
pid=$(e2e_pid)
e2e_kill_pane
e2e_wait_gone_process "$pid"
# Not the status of a successful Exit: the work was not saved by the user.
e2e_expect_status 129
cpu=$(e2e_cpu_seconds)
awk -v c="$cpu" 'BEGIN { exit !(c < 1.0) }' || e2e_fail "the program used $cpu s of CPU: it spun"

e2e_step "the terminal closes: the hang-up signal"
_e2e_tmux kill-server 2>/dev/null
start_on_main_screen
pid=$(e2e_pid)
e2e_kill_pane
e2e_wait_gone_process "$pid"

# Nothing was typed in any of the runs above: no rescue file.
ls "$E2E_DIR"/*.save* >/dev/null 2>&1 && e2e_fail "a rescue file was written with nothing changed: $(ls "$E2E_DIR")"

# The terminal going away keeps the work typed since the last Save.
expect_rescue_file() {
    local f="$E2E_DIR/siftsort.save"
    [ -f "$f" ] || e2e_fail "no rescue file: $(ls "$E2E_DIR")"
    [ "$(stat -c %s "$f")" = 1811 ] || e2e_fail "the rescue file is not a data file"
    grep -q Rescued "$f" || e2e_fail "the rescue file lacks the criterion typed"
    rm -f "$f"
}
for way in TERM HUP input; do
    e2e_step "unsaved work rescued: $way"
    _e2e_tmux kill-server 2>/dev/null
    if [ "$way" = input ]; then start_on_main_screen --nohup; else start_on_main_screen; fi
    e2e_add_criterion 9 Rescued + 0
    pid=$(e2e_pid)
    case $way in
        TERM)
            kill -s TERM "$pid"
            e2e_expect_status 143
            e2e_wait_for "siftsort: the unsaved work was written to siftsort.save" ;;
        HUP) e2e_kill_pane; e2e_wait_gone_process "$pid" ;;
        input) e2e_kill_pane; e2e_wait_gone_process "$pid"; e2e_expect_status 129 ;;
    esac
    expect_rescue_file
done

# Standard error a pipe whose reader has gone, as with 2> >(tee log) in a
# window that closed: after a Save that failed, TERM still keeps the work
# and ends with 143, not by SIGPIPE.
e2e_step "unsaved work rescued with standard error a pipe nobody reads"
_e2e_tmux kill-server 2>/dev/null
real_program=$E2E_PROGRAM
E2E_PROGRAM=$E2E_DIR/closed-stderr.sh
printf '%s\n' '#!/bin/bash' "exec $(_e2e_quote "$real_program") \"\$@\" 2> >(exec true)" >"$E2E_PROGRAM"
chmod +x "$E2E_PROGRAM"
start_on_main_screen
E2E_PROGRAM=$real_program
e2e_add_criterion 9 Rescued + 0
e2e_keys F10 s Enter
e2e_wait_for "Enter file name"
e2e_type "gone/plan.ss"
e2e_keys Enter
e2e_wait_for "File Error!"
e2e_keys Space
e2e_wait_gone "File Error!"
kill -s TERM "$(e2e_pid)"
e2e_expect_status 143
expect_rescue_file

e2e_step "Ctrl-Z, then fg"
_e2e_tmux kill-server 2>/dev/null
start_on_main_screen --shell
pid=$(e2e_pid)
e2e_keys C-z
e2e_wait_for "Stopped"
e2e_wait_gone "Press <F10> For Menu"
[ "$(e2e_process_state "$pid")" = T ] || e2e_fail "the program is not stopped: $(e2e_process_state "$pid")"
e2e_type "fg"
e2e_keys Enter
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_expect_text "║ Criteria ║▒ ║   List   ║▒"
[ "$(_e2e_tmux display -p -t main '#{cursor_flag}')" = 0 ] || e2e_fail "the cursor shows after fg"

e2e_step "SIGTSTP from outside, then fg"
kill -s TSTP "$pid"
e2e_wait_for "Stopped"
e2e_wait_gone "Press <F10> For Menu"
e2e_keys C-l
e2e_type "fg"
e2e_keys Enter
e2e_wait_for "╡ Press <F10> For Menu ╞"
e2e_keys C-c
e2e_expect_status 0
e2e_expect_tty_restored

echo "PASS"
