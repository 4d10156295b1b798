# How often a hung-up run of the program fails to end: the program on the
# main screen in a tmux pane, the pane closed, and the process watched
# until it has gone. Run it on the sanitizer build, several at once for
# load, to see whether the leak check at exit ever waits for ever:
#   bash tests/attack/hangup_exits.sh build-asan/siftsort [RUNS [SECONDS]]
# Prints the runs and how many were still running SECONDS (20) after the
# hang-up; exits 1 when any was.
. "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$1"
runs=${2:-100}
limit=${3:-20}
stuck=0
for i in $(seq "$runs"); do
    _e2e_tmux kill-server 2>/dev/null
    e2e_start
    e2e_wait_for "<Press any key>"
    e2e_keys Space
    e2e_wait_gone "<Press any key>"
    pid=$(e2e_pid)
    e2e_kill_pane
    deadline=$((SECONDS + limit))
    while ! _e2e_ended "$pid" && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
    if ! _e2e_ended "$pid"; then
        stuck=$((stuck + 1))
        echo "run $i: process $pid still running ($(e2e_process_state "$pid")) ${limit}s after the hang-up"
        kill -KILL "$pid" 2>/dev/null
    fi
done
echo "hangup_exits: $runs runs, $stuck still running ${limit}s after the hang-up"
[ "$stuck" -eq 0 ]
