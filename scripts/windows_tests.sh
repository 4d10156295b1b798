#!/bin/sh
# The Windows build's tests under wine. The unit tests run once: a failure
# with output is a failure. Under load wine now and then ends a program at
# start-up before it writes a byte; only when every failed unit test left
# no output at all do those run once more, and the retry says so. The
# end-to-end flows, which draw through wine's console (ctest label
# wine-console), where a row is now and then drawn out of place while a
# pane is drawn, run again where they fail, up to three times in all, each
# retry announced with the tests it runs. A test that fails three times
# fails.
# Usage: windows_tests.sh BUILD_DIR JOBS
build=$1
jobs=$2
failed_log=$build/Testing/Temporary/LastTestsFailed.log
# ctest takes a relative --output-junit path from the build folder, not from here.
junit=$(realpath "$build")/Testing/unit-tests.xml

say_retry() {
    echo "windows_tests.sh: $1:"
    sed 's/^/  /' "$failed_log"
}

if ! ctest --test-dir "$build" --output-on-failure -j "$jobs" -LE wine-console --output-junit "$junit"; then
    # Whether each failed test wrote anything: a real failure always does.
    if ! /usr/bin/python3 - "$junit" <<'PY'
import sys
import xml.etree.ElementTree as tree
failed = [t for t in tree.parse(sys.argv[1]).getroot().iter("testcase") if t.get("status") == "fail"]
sys.exit(0 if failed and all(not (t.findtext("system-out") or "").strip() for t in failed) else 1)
PY
    then
        exit 1
    fi
    say_retry "unit tests that failed without writing a byte, so lost by wine at start-up; once more"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --rerun-failed || exit 1
fi

ctest --test-dir "$build" --output-on-failure -j "$jobs" -L wine-console && exit 0
for attempt in 2 3; do
    say_retry "attempt $attempt of 3 for the console tests that failed"
    ctest --test-dir "$build" --output-on-failure -j "$jobs" --rerun-failed && exit 0
done
exit 1
