#!/bin/sh
# Proves the layering from the sources: which headers of ours each folder
# may include, and that only platform/ and tool/cli/ reach the operating
# system. Prints every breach and fails if there is one.
# Usage: check_layers.sh [SOURCE_ROOT]
root=${1:-$(dirname "$0")/..}
cd "$root" || exit 2
breaches=0

# The headers of ours a folder may include: folders end in a slash, other
# entries are single headers. Nothing points up: model/ is the bottom,
# ui -> screen -> platform, the data file sees the model and the file
# layer alone, and of the tool only cli/ reaches the system. Code page
# 437, UTF-8 and text shown safely are pure, and any layer above the
# platform may use them.
text='platform/cp437.h platform/utf8.h platform/shown_text.h'
rules="
model/          model/
platform/       platform/
screen/         screen/ platform/ model/
ui/             ui/ screen/ datafile/ model/ $text
datafile/       datafile/ model/ platform/files.h
tool/analysis/  tool/analysis/ model/
tool/reports/   tool/reports/ tool/analysis/ model/ $text
tool/sheets/    tool/sheets/ tool/reports/ tool/analysis/ model/ $text
tool/cli/       tool/ datafile/ model/ platform/files.h $text
"

# Where these may stand: system headers and calls that reach the machine
# (files, terminals, signals, processes, the clock, the environment).
os_folders='model/ screen/ ui/ datafile/ tool/analysis/ tool/reports/ tool/sheets/'
os_headers='fstream|iostream|unistd\.h|sys/|fcntl\.h|poll\.h|signal\.h|csignal|filesystem|termios\.h|dirent\.h|windows\.h|io\.h|curses\.h|ncurses'
os_calls='stat|lstat|fstat|access|open|openat|close|read|write|poll|select|isatty|ioctl|tcgetattr|tcsetattr|signal|sigaction|fopen|freopen|fclose|fread|fwrite|fflush|fprintf|printf|puts|fputs|getchar|getenv|setenv|system|exit|_exit|abort|remove|rename|unlink|mkdir|time|clock|getpid|kill|raise|sleep|usleep'

sources() {
    for f in "$1"*.cpp "$1"*.h "$1"*.inc; do
        [ -f "$f" ] && echo "$f"
    done
}

# Lines of code, not comments: a line that starts a // comment is left out.
code() { grep -nE "$1" "$2" | grep -Ev '^[0-9]+:[[:space:]]*//'; }

breach() {
    echo "$1: $2" >&2
    breaches=$((breaches + 1))
}

# The includes of one folder's files that its rule does not allow.
include_breaches() {
    folder=$1
    shift
    for f in $(sources "$folder"); do
        grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$f" | while IFS= read -r line; do
            header=$(echo "$line" | sed 's/^[^"]*"\([^"]*\)".*/\1/')
            ok=no
            for a in "$@"; do
                case "$a" in
                    */) case "$header" in "$a"*) ok=yes ;; esac ;;
                    *) [ "$header" = "$a" ] && ok=yes ;;
                esac
            done
            [ $ok = yes ] || echo "$f:${line%%:*}: $folder may not include \"$header\""
        done
    done
}

rule_lines=$(echo "$rules" | grep -v '^[[:space:]]*$')
while read -r folder allowed; do
    # shellcheck disable=SC2086  # the allowed entries are words on purpose
    found=$(include_breaches "$folder" $allowed)
    [ -z "$found" ] && continue
    echo "$found" >&2
    breaches=$((breaches + $(echo "$found" | wc -l)))
done <<EOF_RULES
$rule_lines
EOF_RULES

for folder in $os_folders; do
    for f in $(sources "$folder"); do
        hits=$(code "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($os_headers)" "$f")
        [ -z "$hits" ] || breach "$f" "a system header that reaches the machine, outside platform/ and tool/cli/: $hits"
        # Member calls (out.write) are a stream's; a bare or :: call is the system's.
        hits=$(code "(^|[^._>[:alnum:]])($os_calls)[[:space:]]*\(" "$f")
        [ -z "$hits" ] || breach "$f" "a call that reaches the machine, outside platform/ and tool/cli/: $hits"
        hits=$(code "std::(cout|cerr|clog|cin|wcout|wcerr|ofstream|ifstream|fstream|filesystem|getenv|system|exit|this_thread::sleep)" "$f")
        [ -z "$hits" ] || breach "$f" "a standard stream or call that reaches the machine, outside platform/ and tool/cli/: $hits"
    done
done

if [ $breaches -gt 0 ]; then
    echo "check_layers: $breaches breach(es) of the layering" >&2
    exit 1
fi
