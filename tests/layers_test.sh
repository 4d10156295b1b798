#!/bin/bash
# The layering check: the tree as it stands passes, and each kind of breach
# planted in a small tree of its own is caught and named, while what only
# looks like one (a stream's write, a comment) is not.
# Usage: layers_test.sh CHECK_SCRIPT SOURCE_ROOT
set -u
check=$1
root=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

if ! out=$(sh "$check" "$root" 2>&1); then
    fail "the tree breaks its layering:"
    echo "$out" >&2
fi

# file|line planted in it|1 when the check must refuse it, 0 when it must pass
cases=(
    'model/tables.cpp|#include "screen/screen.h"|1'
    'platform/platform.h|#include "screen/keys.h"|1'
    'screen/draw.cpp|#include "ui/ui.h"|1'
    'ui/menu.cpp|#include "platform/platform.h"|1'
    'datafile/format.cpp|#include "ui/layout.h"|1'
    'datafile/transfer.cpp|#include "screen/screen.h"|1'
    'datafile/transfer.cpp|#include "platform/platform.h"|1'
    'datafile/transfer.cpp|#include "platform/cp437.h"|1'
    'datafile/transfer.cpp|#include "platform/files.h"|0'
    'ui/file_commands.cpp|#include "platform/files.h"|1'
    'ui/command_line.cpp|#include "platform/shown_text.h"|1'
    'tool/analysis/analysis.cpp|#include "tool/reports/formats.h"|1'
    'tool/sheets/export.cpp|#include "tool/cli/messages.h"|1'
    'tool/cli/tool.cpp|#include "screen/screen.h"|1'
    'tool/analysis/analysis.cpp|    if (stat(path, &st) != 0) return false;|1'
    'tool/reports/report_html.cpp|#include <fstream>|1'
    'tool/sheets/import.cpp|    std::cout << text;|1'
    'tool/analysis/sensitivity.cpp|    const char* home = ::getenv("HOME");|1'
    'screen/video.cpp|    if (isatty(1)) return;|1'
    'ui/main_screen.cpp|#include <unistd.h>|1'
    'model/scoring.cpp|    signal(SIGINT, SIG_IGN);|1'
    'tool/reports/formats.cpp|    out.write(text.data(), std::streamsize(text.size()));|0'
    'tool/analysis/analysis.cpp|// read(2) and write(2) are for tool/cli/ alone|0'
    'tool/cli/output.cpp|#include <unistd.h>|0'
    'platform/files.cpp|#include <sys/stat.h>|0'
    'ui/pages.cpp|#include "datafile/datafile.h"|0'
)
for c in "${cases[@]}"; do
    IFS='|' read -r file line refused <<<"$c"
    tree="$work/tree"
    rm -rf "$tree"
    mkdir -p "$tree/$(dirname "$file")"
    printf '%s\n' "$line" >"$tree/$file"
    if out=$(sh "$check" "$tree" 2>&1); then
        [ "$refused" = 0 ] || fail "not caught: '$line' in $file"
    else
        if [ "$refused" = 0 ]; then
            fail "refused what is allowed: '$line' in $file: $out"
        elif [[ "$out" != *"$file"* ]]; then
            fail "caught '$line' without naming $file: $out"
        fi
    fi
done

[ $failures -eq 0 ] && echo "layers: all cases hold"
exit $((failures > 0))
