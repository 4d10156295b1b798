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
# 437, UTF-8 and text shown safely are pure: the tool's rooms use them
# directly, the screens hand them on to ui/ (screen/text.h).
text='platform/cp437.h platform/utf8.h platform/shown_text.h'
rules="
model/          model/
platform/       platform/
screen/         screen/ platform/ model/
ui/             ui/ screen/ datafile/ model/
datafile/       datafile/ model/ platform/files.h
tool/analysis/  tool/analysis/ model/ $text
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
    for f in "$@"; do
        for g in "$f"*.cpp "$f"*.h "$f"*.inc; do
            [ -f "$g" ] && echo "$g"
        done
    done
}

# The includes of one folder's files that its rule does not allow.
include_breaches() {
    folder=$1
    shift
    files=$(sources "$folder")
    [ -n "$files" ] || return 0
    # shellcheck disable=SC2086  # one word a file
    awk -v folder="$folder" -v allowed="$*" '
        BEGIN { n = split(allowed, a, " ") }
        /^[ \t]*#[ \t]*include[ \t]*"/ {
            h = $0
            sub(/^[^"]*"/, "", h)
            sub(/".*/, "", h)
            ok = 0
            for (i = 1; i <= n; i++)
                if ((a[i] ~ /\/$/ && index(h, a[i]) == 1) || h == a[i]) ok = 1
            if (!ok) printf "%s:%d: %s may not include \"%s\"\n", FILENAME, FNR, folder, h
        }' $files
}

# Lines of code that match, not comments: a line that starts a // comment
# is left out.
code_matching() {
    pattern=$1
    shift
    # shellcheck disable=SC2046  # one word a file
    grep -nHE "$pattern" /dev/null $(sources "$@") | grep -Ev '^[^:]+:[0-9]+:[[:space:]]*//'
}

breach() {
    [ -n "$2" ] || return 0
    echo "$2" | sed "s|^|$1: |" >&2
    breaches=$((breaches + $(echo "$2" | wc -l)))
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

# shellcheck disable=SC2086  # one word a folder
{
    breach "a system header that reaches the machine, outside platform/ and tool/cli/" \
        "$(code_matching "^[[:space:]]*#[[:space:]]*include[[:space:]]*<($os_headers)" $os_folders)"
    # Member calls (out.write) are a stream's; a bare or :: call is the system's.
    breach "a call that reaches the machine, outside platform/ and tool/cli/" \
        "$(code_matching "(^|[^._>[:alnum:]])($os_calls)[[:space:]]*\(" $os_folders)"
    breach "a standard stream or call that reaches the machine, outside platform/ and tool/cli/" \
        "$(code_matching "std::(cout|cerr|clog|cin|wcout|wcerr|ofstream|ifstream|fstream|filesystem|getenv|system|exit|this_thread::sleep)" $os_folders)"
}

if [ $breaches -gt 0 ]; then
    echo "check_layers: $breaches breach(es) of the layering" >&2
    exit 1
fi
