# The keys a browser may keep for itself, pressed as real X key events
# (xdotool) on a headed Chromium under Xvfb: keys sent through the
# DevTools protocol skip the browser's own shortcuts, so only these show
# which keys reach the page.
#   bash tests/web/real_keys.sh PAGE.html
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "$tool is needed: make setup-web installs it" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/siftsort-xvfb.XXXXXX")
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1400x1000x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
DISPLAY=:$(head -n1 "$work/display") node "$here/real_keys.js" "$1"
