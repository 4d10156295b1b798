#!/usr/bin/env bash
# Makes the Windows zip: the two programs, the README and both manuals as
# plain text with DOS line ends, in one folder named like the zip.
# Usage: windows-zip.sh ZIP SIFTSORT_EXE SIFTSORT_TOOL_EXE
set -euo pipefail

if [ $# -ne 3 ]; then
    echo "usage: $0 ZIP SIFTSORT_EXE SIFTSORT_TOOL_EXE" >&2
    exit 2
fi
zip_path=$1
for exe in "$2" "$3"; do
    if [ ! -f "$exe" ]; then
        echo "$0: '$exe' not found; 'make windows' builds it" >&2
        exit 1
    fi
done
root=$(cd "$(dirname "$0")/.." && pwd)
name=$(basename "$zip_path" .zip)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/$name"

to_crlf() { sed 's/\r*$/\r/'; }

cp "$2" "$stage/$name/siftsort.exe"
cp "$3" "$stage/$name/siftsort-tool.exe"
to_crlf < "$root/README.md" > "$stage/$name/README.txt"
for page in siftsort siftsort-tool; do
    # Rendered to ASCII at 80 columns, without the overstrikes of bold.
    LC_ALL=C.UTF-8 MANWIDTH=80 MAN_KEEP_FORMATTING='' man -E ascii -l "$root/docs/$page.1" |
        col -bx | to_crlf > "$stage/$name/$page.txt"
done

rm -f "$zip_path"
zip_abs=$(cd "$(dirname "$zip_path")" && pwd)/$(basename "$zip_path")
(cd "$stage" && zip -q -X -9 -r "$zip_abs" "$name")
echo "Built $zip_path"
