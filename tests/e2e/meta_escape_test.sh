# Alt and a letter on an xterm that sends it as an 8-bit character types
# nothing: the program asks for Esc and the letter while it runs, and puts
# the terminal's setting back at the end. See meta_escape.py.
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$1" ] || { echo "usage: bash $0 /path/to/siftsort" >&2; exit 2; }
exec python3 "$HERE/meta_escape.py" "$1"
