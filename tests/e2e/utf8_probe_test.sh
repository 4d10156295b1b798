# A locale that is not UTF-8 does not make the program send UTF-8 to a
# terminal that cannot show it: it asks the terminal (a cursor-position
# probe) and uses UTF-8 only when the terminal showed it, without losing
# the keys typed meanwhile. Fake terminals on a pseudo-terminal of the
# test's own answer the probe; see utf8_probe.py.
HERE=$(cd "$(dirname "$0")" && pwd)
[ -x "$1" ] || { echo "usage: bash $0 /path/to/siftsort" >&2; exit 2; }
exec python3 "$HERE/utf8_probe.py" "$1"
