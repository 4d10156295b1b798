#!/usr/bin/env bash
# Runs a Windows program under wine in the given prefix, creating the
# prefix on first use (once, whatever runs at the same time):
#   wine-run.sh PREFIX PROGRAM.exe ARGS...
# No display, no Mono or Gecko prompts, no wine diagnostics on stderr.
set -eu
prefix=$(realpath -m "$1")
shift
mkdir -p "$prefix"
export WINEPREFIX=$prefix
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="mscoree,mshtml="
export DISPLAY=
# The mark is made only once wineboot has finished: its registry files
# appear long before the prefix is ready.
if [ ! -f "$prefix/.siftsort-ready" ]; then
    (
        flock 9
        [ -f "$prefix/.siftsort-ready" ] || { wineboot -i >/dev/null 2>&1; wineserver -w; touch "$prefix/.siftsort-ready"; }
    ) 9>"$prefix.lock"
fi
exec wine "$@"
