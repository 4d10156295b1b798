# A paste that a full field cannot take rings the bell, but not once for
# every character it rejects: the terminal gets at most one bell for each
# screen update, so thousands of rejected characters in one burst give a
# few bells at most (a million bells once froze the program for half a
# minute). The program runs on a pseudo-terminal of the test's own, which
# counts the BEL bytes it writes.
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$1" ] || { echo "usage: bash $0 /path/to/siftsort" >&2; exit 2; }
exec python3 "$HERE/paste_bells.py" "$1"
