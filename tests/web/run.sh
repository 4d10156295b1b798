# The page's tests in the browser: the native build's same-bytes file,
# then the headless cases (the page's, then its files' and storage's,
# then the decision panel against the native siftsort-tool), then the
# keys a browser keeps under Xvfb.
#   bash tests/web/run.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
native_build=$(cd "$1" && pwd)
web_build=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

command -v npm >/dev/null || { echo "npm (with Node 18 or later) is needed for the page's tests" >&2; exit 2; }
# puppeteer-core as pinned in package-lock.json; it drives Debian's
# Chromium and downloads no browser.
(cd "$here" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d "${TMPDIR:-/tmp}/siftsort-web.XXXXXX")
trap 'rm -rf "$work"' EXIT
echo "-- the native build's file"
bash "$here/native_reference.sh" "$native_build/siftsort" "$work/native.ss"
echo "-- the page, headless"
node "$here/page_test.js" "$web_build/siftsort.html" "$web_build/site" "$work/native.ss" \
    "$native_build/tests/web_screen_dump"
echo "-- files across tabs, blocked storage, offline, long files, phones"
node "$here/storage_test.js" "$web_build/siftsort.html" "$web_build/site" "$work/native.ss"
echo "-- the decision panel, headless"
/usr/bin/python3 "$here/panel_files.py" "$work/panel"
node "$here/panel_test.js" "$web_build/siftsort.html" "$native_build/tool/siftsort-tool" "$work/panel"
echo "-- real keys, headed under Xvfb"
bash "$here/real_keys.sh" "$web_build/siftsort.html"
