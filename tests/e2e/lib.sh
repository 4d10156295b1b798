# Helpers for end-to-end tests: the real program on a private tmux server,
# real keys in, the screen read back. A test script is run as
#   bash tests/e2e/NAME_test.sh /path/to/siftsort
# and starts with
#   . "$(dirname "$0")/lib.sh"
#   e2e_init "$1"
# With SIFTSORT_LAUNCH set (a command and its arguments, e.g. a wine
# launcher), the program is run through it: PROGRAM may then be a .exe.
# Every wait polls the screen or a file with a time limit (E2E_TIMEOUT
# seconds, 10 unless set) and fails the test with the screen printed when
# the limit passes; nothing waits for a fixed time.
#
#   e2e_init PROGRAM          a fresh working directory ($E2E_DIR) and a private
#                             tmux server; both go when the script ends
#   e2e_start [OPTIONS] [-- ARGS...]
#                             runs PROGRAM ARGS in a new session, 80 x 25 unless
#                             -x COLS / -y ROWS; -e VAR=VALUE sets the program's
#                             environment (NO_COLOR is unset unless given);
#                             --nohup: the pane ignores hang-ups, so closing it
#                             ends the program only through its input ending;
#                             --shell: an interactive bash runs it, so that job
#                             control (Ctrl-Z, fg) works
#   e2e_keys KEY...           tmux key names: Up Down Left Right IC DC Home End
#                             F1..F12 Escape Enter BSpace C-c C-z; Space
#   e2e_type TEXT             literal text, as typed
#   e2e_screen                the screen as text, 25 lines
#   e2e_screen_colours        the screen with its escape codes (capture-pane -e)
#   e2e_row N                 row N (0 to 24) as text
#   e2e_cells ROW COL WIDTH   part of a row, trailing blanks dropped
#   e2e_wait_cells ROW COL WIDTH TEXT, e2e_expect_cells ROW COL WIDTH TEXT
#   e2e_wait_for TEXT [SECS]  until the screen shows TEXT (a fixed string)
#   e2e_wait_gone TEXT [SECS] until it no longer does
#   e2e_expect_text TEXT      the screen shows TEXT now
#   e2e_style_at ROW COL      the look of one cell: "FG BG FLAGS", colours 0-15
#                             or d (the terminal's own), flags from b (bold)
#                             r (reverse) u (underline) k (blink), or -
#   e2e_colours_used          each colour number the screen uses, one a line
#                             (with 256 colours the program draws the PC's colours
#                             as palette entries; both helpers give those as the
#                             numbers 0-15 of the same colours unless
#                             E2E_PALETTE=raw)
#   e2e_pid                   the program's process id
#   e2e_wait_exit [SECS]      the program's exit status, once it has ended
#   e2e_expect_status N       the program ended with status N
#   e2e_expect_tty_restored   stty -g after the program equals stty -g before
#   e2e_resize COLS ROWS      resizes the terminal
#   e2e_kill_pane             closes the terminal (a hang-up for the program)
#   e2e_process_state PID     R S T Z ... from /proc, or "gone"
#   e2e_wait_gone_process PID until the process has ended
#   e2e_cpu_seconds           CPU seconds the ended program used (user + system)
#   e2e_fail MESSAGE          prints MESSAGE and the screen, ends the test (1)
#   e2e_step TEXT             notes progress on standard output

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_PROGRAM=
E2E_LAUNCH=${SIFTSORT_LAUNCH:-}
E2E_DIR=
E2E_RUN=
E2E_SOCKET=
E2E_SESSION=0
E2E_TARGET=main

_e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

_e2e_cleanup() {
    local n
    for n in $(seq 1 "$E2E_SESSION"); do tmux -L "$E2E_SOCKET_BASE-$n" kill-server >/dev/null 2>&1; done
    if [ -n "$E2E_RUN" ] && [ -f "$E2E_RUN/pid" ]; then
        kill -KILL "$(cat "$E2E_RUN/pid")" >/dev/null 2>&1
    fi
    [ -n "$E2E_DIR" ] && rm -rf "$E2E_DIR"
}

e2e_init() {
    E2E_PROGRAM=$1
    if [ -z "$E2E_PROGRAM" ] || [ ! -x "$E2E_PROGRAM" ]; then
        echo "usage: bash $0 /path/to/siftsort" >&2
        exit 2
    fi
    case $E2E_PROGRAM in /*) ;; *) E2E_PROGRAM=$PWD/$E2E_PROGRAM ;; esac
    command -v tmux >/dev/null || { echo "tmux is needed" >&2; exit 2; }
    E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/siftsort-e2e.XXXXXX")
    E2E_SOCKET_BASE="siftsort-e2e-$$-$RANDOM"
    E2E_SOCKET=$E2E_SOCKET_BASE-0
    unset TMUX
    export LANG=C.UTF-8
    unset LC_ALL LC_CTYPE
    trap _e2e_cleanup EXIT
}

_e2e_quote() { printf "'%s'" "$(printf '%s' "$1" | sed "s/'/'\\\\''/g")"; }

e2e_start() {
    local cols=80 rows=25 mode=plain env_lines="unset NO_COLOR" args=""
    while [ $# -gt 0 ]; do
        case $1 in
            -x) cols=$2; shift 2 ;;
            -y) rows=$2; shift 2 ;;
            -e) env_lines="$env_lines
export $(printf '%s' "$2" | cut -d= -f1)=$(_e2e_quote "${2#*=}")"; shift 2 ;;
            --nohup) mode=nohup; shift ;;
            --shell) mode=shell; shift ;;
            --) shift; break ;;
            *) break ;;
        esac
    done
    for a in "$@"; do args="$args $(_e2e_quote "$a")"; done
    # Each session keeps what it records (pid, exit status, terminal
    # settings) in a folder of its own: the shell of a session killed just
    # before may still be ending, and must not write over this one's.
    E2E_SESSION=$((E2E_SESSION + 1))
    E2E_RUN=$E2E_DIR/.run-$E2E_SESSION
    mkdir "$E2E_RUN" || e2e_fail "no folder for the session's records"
    local r
    r=$(_e2e_quote "$E2E_RUN")
    # The launcher records the program's pid, then becomes the program.
    cat >"$E2E_RUN/run.sh" <<EOF
echo \$\$ >$r/pid.tmp && mv $r/pid.tmp $r/pid
$env_lines
exec $E2E_LAUNCH $(_e2e_quote "$E2E_PROGRAM")$args
EOF
    # Each session a server of its own: a server told to end (kill-server,
    # its last pane closed) goes on for a moment, and a new session that
    # reached it would go down with it, its program hung up.
    E2E_SOCKET=$E2E_SOCKET_BASE-$E2E_SESSION
    # The exit status comes last, once stty has been read after the program.
    local run="stty -g >$r/before; sh $r/run.sh; rc=\$?; times >$r/times; stty -g >$r/after.tmp; mv $r/after.tmp $r/after; echo \$rc >$r/rc.tmp; mv $r/rc.tmp $r/rc"
    local cd_dir
    cd_dir="cd $(_e2e_quote "$E2E_DIR")"
    case $mode in
        plain)
            # The shell above the program must not end before it does: dying
            # of the hang-up, it would have the kernel send the program
            # SIGHUP and SIGCONT again in the middle of its exit (a leak
            # check whose tracer had just attached then waited for ever). A
            # trap that does nothing keeps it waiting; the program itself
            # starts with the hang-up's default action, as under any shell.
            _e2e_tmux -f /dev/null new-session -d -s main -x "$cols" -y "$rows" -e LANG=C.UTF-8 \
                "$cd_dir && trap : HUP; $run; exec cat" ;;
        nohup) _e2e_tmux -f /dev/null new-session -d -s main -x "$cols" -y "$rows" -e LANG=C.UTF-8 \
                   "$cd_dir && trap '' HUP; $run; exec cat" ;;
        shell)
            printf '%s\n' "PS1='e2e$ '" "unset HISTFILE" >"$E2E_DIR/shellrc"
            _e2e_tmux -f /dev/null new-session -d -s main -x "$cols" -y "$rows" -e LANG=C.UTF-8 \
                "$cd_dir && exec bash --noprofile --rcfile ./shellrc -i"
            e2e_wait_for 'e2e$'
            _e2e_tmux send-keys -t "$E2E_TARGET" -l "( $run )"
            _e2e_tmux send-keys -t "$E2E_TARGET" Enter ;;
    esac
    [ $? -eq 0 ] || e2e_fail "tmux could not start the session"
}

e2e_keys() { _e2e_tmux send-keys -t "$E2E_TARGET" "$@" || e2e_fail "send-keys $*"; }
e2e_type() { _e2e_tmux send-keys -t "$E2E_TARGET" -l "$1" || e2e_fail "send-keys -l $1"; }

e2e_screen() { _e2e_tmux capture-pane -p -t "$E2E_TARGET" 2>/dev/null; }
e2e_screen_colours() { _e2e_tmux capture-pane -p -e -t "$E2E_TARGET" 2>/dev/null; }
e2e_row() { _e2e_tmux capture-pane -p -t "$E2E_TARGET" -S "$1" -E "$1" 2>/dev/null; }

# The text of row $1 from column $2, $3 cells wide, trailing blanks dropped.
e2e_cells() {
    local LC_ALL=C.UTF-8 line text
    line=$(e2e_row "$1")
    text=${line:$2:$3}
    printf '%s' "${text%"${text##*[! ]}"}"
}

# Until those cells show $4 (row col width text).
e2e_wait_cells() {
    local deadline=$((SECONDS + E2E_TIMEOUT))
    until [ "$(e2e_cells "$1" "$2" "$3")" = "$4" ]; do
        [ "$SECONDS" -ge "$deadline" ] &&
            e2e_fail "row $1 column $2: '$(e2e_cells "$1" "$2" "$3")', expected '$4'"
        sleep 0.05
    done
}

# Those cells show $4 now.
e2e_expect_cells() {
    [ "$(e2e_cells "$1" "$2" "$3")" = "$4" ] ||
        e2e_fail "row $1 column $2: '$(e2e_cells "$1" "$2" "$3")', expected '$4'"
}

e2e_step() { echo "-- $*"; }

# Right (or, when negative, Left) $1 times, then Enter.
e2e_steps_then_enter() {
    local steps=$1 keys=()
    while [ "$steps" -gt 0 ]; do keys+=(Right); steps=$((steps - 1)); done
    while [ "$steps" -lt 0 ]; do keys+=(Left); steps=$((steps + 1)); done
    e2e_keys "${keys[@]}" Enter
}

# On the main screen: Insert, the name (seen on row $1), the sign $3, and
# the priority $4 steps from the middle (negative: Left).
e2e_add_criterion() {
    e2e_keys IC
    e2e_type "$2"
    e2e_wait_cells "$1" 10 40 "$2"
    e2e_keys Enter
    [ "$3" = "-" ] && e2e_type "-"
    e2e_keys Enter
    e2e_steps_then_enter "$4"
    e2e_wait_cells "$1" 52 1 "$3"
}

# On the object screen: Insert, the name $1, then each rating (1 to 5)
# from the Medium offered.
e2e_add_object() {
    local name=$1 r
    shift
    e2e_keys IC
    e2e_type "$name"
    e2e_wait_cells 6 12 51 "$name"
    e2e_keys Enter
    for r in "$@"; do e2e_steps_then_enter $((r - 3)); done
}

e2e_fail() {
    echo "FAIL: $*" >&2
    echo "---- screen ----" >&2
    e2e_screen >&2
    echo "----------------" >&2
    exit 1
}

# Polls until the command succeeds or the time limit passes.
_e2e_poll() {
    local limit=$1
    shift
    local deadline=$((SECONDS + limit))
    while :; do
        "$@" && return 0
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.05
    done
}

_e2e_shows() { e2e_screen | grep -qF -- "$1"; }
_e2e_not_shows() { ! _e2e_shows "$1"; }

e2e_wait_for() {
    _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_shows "$1" || e2e_fail "the screen did not show: $1"
}

e2e_wait_gone() {
    _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_not_shows "$1" || e2e_fail "the screen still shows: $1"
}

e2e_expect_text() { _e2e_shows "$1" || e2e_fail "the screen does not show: $1"; }

e2e_pid() {
    _e2e_poll "$E2E_TIMEOUT" test -s "$E2E_RUN/pid" || e2e_fail "the program did not start"
    cat "$E2E_RUN/pid"
}

e2e_wait_exit() {
    _e2e_poll "${1:-$E2E_TIMEOUT}" test -s "$E2E_RUN/rc" || e2e_fail "the program did not end"
    cat "$E2E_RUN/rc"
}

e2e_expect_status() {
    local status
    status=$(e2e_wait_exit)
    [ "$status" = "$1" ] || e2e_fail "exit status $status, expected $1"
}

e2e_expect_tty_restored() {
    e2e_wait_exit >/dev/null
    [ -s "$E2E_RUN/before" ] || e2e_fail "no terminal settings from before the program"
    cmp -s "$E2E_RUN/before" "$E2E_RUN/after" ||
        e2e_fail "terminal settings changed: before $(cat "$E2E_RUN/before") after $(cat "$E2E_RUN/after")"
}

e2e_resize() { _e2e_tmux resize-window -t "$E2E_TARGET" -x "$1" -y "$2" || e2e_fail "resize-window"; }

e2e_kill_pane() { _e2e_tmux kill-pane -t "$E2E_TARGET" || e2e_fail "kill-pane"; }

# The palette entries the PC's colours become, as the colours 0-15 they are.
declare -A _E2E_AS_16=([16]=0 [19]=4 [34]=2 [37]=6 [124]=1 [127]=5 [130]=3 [248]=7
    [240]=8 [63]=12 [83]=10 [87]=14 [203]=9 [207]=13 [227]=11 [231]=15)
_e2e_entry() {
    if [ "$E2E_PALETTE" != raw ] && [ -n "${_E2E_AS_16[$1]}" ]; then echo "${_E2E_AS_16[$1]}"; else echo "$1"; fi
}

# SGR state while walking a captured line.
_e2e_sgr() {
    local IFS=';' p j=0
    local -a ps
    read -ra ps <<<"${1:-0}"
    [ ${#ps[@]} -eq 0 ] && ps=(0)
    while [ $j -lt ${#ps[@]} ]; do
        p=${ps[j]:-0}
        case $p in
            0) _fg=d _bg=d _b=0 _r=0 _u=0 _k=0 ;;
            1) _b=1 ;;
            22) _b=0 ;;
            4 | 4:*) _u=1 ;;
            24) _u=0 ;;
            5) _k=1 ;;
            25) _k=0 ;;
            7) _r=1 ;;
            27) _r=0 ;;
            3[0-7]) _fg=$((p - 30)) _used="$_used $((p - 30))" ;;
            9[0-7]) _fg=$((p - 82)) _used="$_used $((p - 82))" ;;
            39) _fg=d ;;
            4[0-7]) _bg=$((p - 40)) _used="$_used $((p - 40))" ;;
            10[0-7]) _bg=$((p - 92)) _used="$_used $((p - 92))" ;;
            49) _bg=d ;;
            38 | 48)
                if [ "${ps[j + 1]}" = 5 ]; then
                    local entry
                    entry=$(_e2e_entry "${ps[j + 2]}")
                    [ "$p" = 38 ] && _fg=$entry || _bg=$entry
                    _used="$_used $entry"
                    j=$((j + 2))
                else
                    _used="$_used rgb"
                    j=$((j + 4))
                fi ;;
        esac
        j=$((j + 1))
    done
}

_e2e_flags() {
    local f=
    [ "$_b" = 1 ] && f=${f}b
    [ "$_r" = 1 ] && f=${f}r
    [ "$_u" = 1 ] && f=${f}u
    [ "$_k" = 1 ] && f=${f}k
    echo "${f:--}"
}

e2e_style_at() {
    local LC_ALL=C.UTF-8
    local line i=0 c=0 ch rest params
    local _fg=d _bg=d _b=0 _r=0 _u=0 _k=0 _used=
    line=$(_e2e_tmux capture-pane -p -e -t "$E2E_TARGET" -S "$1" -E "$1")
    while [ $i -lt ${#line} ]; do
        ch=${line:i:1}
        if [ "$ch" = $'\e' ] && [ "${line:i+1:1}" = "[" ]; then
            rest=${line:i+2}
            params=${rest%%m*}
            _e2e_sgr "$params"
            i=$((i + 3 + ${#params}))
            continue
        fi
        if [ $c -eq "$2" ]; then
            echo "$_fg $_bg $(_e2e_flags)"
            return 0
        fi
        c=$((c + 1))
        i=$((i + 1))
    done
    e2e_fail "row $1 has no cell at column $2"
}

e2e_colours_used() {
    local _fg=d _bg=d _b=0 _r=0 _u=0 _k=0 _used= codes
    codes=$(e2e_screen_colours | grep -o $'\e\\[[0-9;:]*m' | tr -d '\033[m')
    for params in $codes; do _e2e_sgr "$params"; done
    for c in $_used; do echo "$c"; done | sort -un
}

e2e_process_state() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo gone; return; }
    stat=${stat##*) }
    echo "${stat%% *}"
}

_e2e_ended() { case $(e2e_process_state "$1") in gone | Z | X) return 0 ;; *) return 1 ;; esac; }

e2e_wait_gone_process() {
    _e2e_poll "${2:-$E2E_TIMEOUT}" _e2e_ended "$1" || e2e_fail "process $1 is still running ($(e2e_process_state "$1"))"
}

# From the shell's `times` after the program: the second line is its children's.
e2e_cpu_seconds() {
    e2e_wait_exit >/dev/null
    sed -n 2p "$E2E_RUN/times" | awk '{
        total = 0
        for (i = 1; i <= 2; ++i) { split($i, t, "m"); sub("s", "", t[2]); total += t[1] * 60 + t[2] }
        print total
    }'
}
