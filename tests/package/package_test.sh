#!/usr/bin/env bash
# The Debian package as a user meets it: what it holds, what lintian says,
# and, as root, installing it, using the programs, the manuals and the
# completion, and removing it without a trace. Then the Windows zip, when
# this tree can build it.
# Usage: package_test.sh DEB VERSION
set -uo pipefail

deb=$(realpath "$1")
version=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
failures=0
installed_here=false

cleanup() {
    if $installed_here; then dpkg --purge siftsort >/dev/null 2>&1; fi
    rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok    $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }
check() {  # check DESCRIPTION COMMAND...
    local what=$1
    shift
    if "$@"; then pass "$what"; else fail "$what"; fi
}

# --- What the package holds ----------------------------------------------
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
for path in /usr/bin/siftsort /usr/bin/siftsort-tool \
            /usr/share/man/man1/siftsort.1.gz /usr/share/man/man1/siftsort-tool.1.gz \
            /usr/share/bash-completion/completions/siftsort-tool \
            /usr/share/doc/siftsort/copyright /usr/share/doc/siftsort/changelog.gz \
            /usr/share/doc/siftsort/README.md; do
    check "the package holds $path" grep -qx "$path" "$work/contents"
done
check "nothing in the package is under /usr/local" bash -c "! grep -q '^/usr/local' '$work/contents'"
check "the package's version is $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
check "the dependencies name the terminal library" bash -c "dpkg-deb -f '$deb' Depends | grep -q libncursesw"

# --- lintian ----------------------------------------------------------------
lintian --pedantic --info --display-experimental "$deb" > "$work/lintian" 2>&1
echo "lintian says:"
grep -v 'running with root privileges' "$work/lintian" | sed 's/^/      /'
check "lintian reports no errors" bash -c "! grep -q '^E:' '$work/lintian'"

# --- The completion, from the package's file ---------------------------------
dpkg-deb -x "$deb" "$work/extracted"
completion=$work/extracted/usr/share/bash-completion/completions/siftsort-tool
mkdir -p "$work/files/sub"
touch "$work/files/sample.ss" "$work/files/OTHER.SS" "$work/files/sheet.csv" "$work/files/notes.txt"

# Prints, sorted and on one line, what completing the LINE offers; the
# word under the cursor is the line's last, empty after a final blank.
# LOADER is the shell code that makes the completion known.
completions() {
    local loader=$1 line=$2
    (cd "$work/files" && bash --norc --noprofile -c "
        $loader
        COMP_LINE='$line'
        COMP_POINT=\${#COMP_LINE}
        read -ra COMP_WORDS <<< \"\$COMP_LINE\"
        [[ \$COMP_LINE == *' ' ]] && COMP_WORDS+=('')
        # bash splits a word at '=' and keeps the '=' as a word of its own.
        words=()
        for w in \"\${COMP_WORDS[@]}\"; do
            if [[ \$w == --*=* ]]; then words+=(\"\${w%%=*}\" = \"\${w#*=}\"); else words+=(\"\$w\"); fi
        done
        COMP_WORDS=(\"\${words[@]}\")
        COMP_CWORD=\$((\${#COMP_WORDS[@]} - 1))
        \$(complete -p siftsort-tool | sed -n 's/.*-F \([^ ]*\).*/\1/p') siftsort-tool
        ((\${#COMPREPLY[@]})) && printf '%s\n' \"\${COMPREPLY[@]}\" | sort | tr '\n' ' '" 2>/dev/null)
}

# Each case: the line typed, then what completing it must offer.
completion_cases=(
    "siftsort-tool |export group import rank report sensitivity stability why "
    "siftsort-tool r|rank report "
    "siftsort-tool s|sensitivity stability "
    "siftsort-tool -|--help --version "
    "siftsort-tool rank -|--format --help "
    "siftsort-tool export -|--bom --help --ratings "
    "siftsort-tool import --|--force --help "
    "siftsort-tool rank --format |csv json markdown text "
    "siftsort-tool why --format m|markdown "
    "siftsort-tool report --format=j|json "
    "siftsort-tool export --ratings |labels numbers "
    "siftsort-tool rank |OTHER.SS sample.ss sub "
    "siftsort-tool stability --format json |OTHER.SS sample.ss sub "
    "siftsort-tool sensitivity --format=csv |OTHER.SS sample.ss sub "
    "siftsort-tool import |sheet.csv sub "
    "siftsort-tool import sheet.csv |OTHER.SS sample.ss sub "
    "siftsort-tool why sample.ss |"
    "siftsort-tool g|group "
    "siftsort-tool group -|--format --help --jobs --names --output --within "
    "siftsort-tool group sample.ss |OTHER.SS sample.ss sub "
    "siftsort-tool group --names |"
    "siftsort-tool group --within |"
    "siftsort-tool group --names a,b sample.ss OTHER.SS -o |OTHER.SS sample.ss sub "
    "siftsort-tool report sample.ss |OTHER.SS sample.ss sub "
)
with_bash_completion="source /usr/share/bash-completion/bash_completion; source '$completion'"
alone="source '$completion'"
for loader in "$with_bash_completion" "$alone"; do
    how="with bash-completion"
    [ "$loader" = "$alone" ] && how="without bash-completion"
    for case in "${completion_cases[@]}"; do
        line=${case%%|*}
        expected=${case#*|}
        got=$(completions "$loader" "$line")
        if [ "$got" = "$expected" ]; then
            pass "completing '$line' $how offers: $expected"
        else
            fail "completing '$line' $how offers '$got', not '$expected'"
        fi
    done
done

# --- Installed, used and removed ---------------------------------------------
if [ "$(id -u)" -ne 0 ]; then
    echo "skip  installing the package needs root; run this as root to check dpkg -i and dpkg -r"
else
    # Minimal images drop manuals and documents when they unpack
    # (path-exclude in /etc/dpkg/dpkg.cfg.d); these options take them back.
    if grep -rqs 'path-exclude.*/usr/share/\(man\|doc\)' /etc/dpkg/dpkg.cfg.d/; then
        echo "note  this system's dpkg drops manuals or documents; installing them regardless"
    fi
    if dpkg -i --path-include='/usr/share/man/man1/siftsort*' --path-include='/usr/share/doc/siftsort/*' \
            "$deb" > "$work/dpkg-i" 2>&1; then
        installed_here=true
        pass "dpkg -i installs the package"
    else
        fail "dpkg -i installs the package"
        cat "$work/dpkg-i"
    fi
fi

if $installed_here; then
    dpkg -L siftsort > "$work/installed"
    for program in siftsort siftsort-tool; do
        check "$program is /usr/bin/$program on the PATH" test "$(command -v $program)" = "/usr/bin/$program"
        said=$(timeout 10 $program --version < /dev/null 2>&1 | head -n 1)
        check "$program --version prints '$program $version' (it printed '$said')" \
            test "$said" = "$program $version"
        check "man -w $program finds /usr/share/man/man1/$program.1.gz" \
            test "$(man -w $program 2>/dev/null)" = "/usr/share/man/man1/$program.1.gz"
        check "man $program shows its NAME section" \
            bash -c "MANWIDTH=80 man -P cat $program 2>/dev/null | grep -Eq '^ +$program +- '"
    done

    printf 'Object,Price (-3),Quality (+5)\nAlpha,5,2\nBravo,1,5\nCharlie,3,3\n' > "$work/sheet.csv"
    check "siftsort-tool import makes a data file from a CSV sheet" \
        bash -c "siftsort-tool import '$work/sheet.csv' '$work/sample.ss' > /dev/null"
    # Bravo 1*-3 + 5*5 = 22, Charlie 3*-3 + 3*5 = 6, Alpha 5*-3 + 2*5 = -5.
    ranking=$(siftsort-tool rank --format csv "$work/sample.ss" 2>&1 | cut -d, -f1-3 | tr '\n' ' ')
    check "siftsort-tool rank ranks the sample (it printed: $ranking)" \
        test "$ranking" = 'Rank,Score,Object 1,22,"Bravo" 2,6,"Charlie" 3,-5,"Alpha" '

    # bash-completion loads the installed file when the command is first
    # completed.
    registered=$(bash --norc --noprofile -c \
        'source /usr/share/bash-completion/bash_completion; _completion_loader siftsort-tool; complete -p siftsort-tool' 2>&1)
    check "bash-completion finds the installed completion ($registered)" \
        test "$registered" = "complete -F _siftsort_tool siftsort-tool"
    got=$(completions "source /usr/share/bash-completion/bash_completion; _completion_loader siftsort-tool" "siftsort-tool ")
    check "the installed completion offers the commands ($got)" \
        test "$got" = "export group import rank report sensitivity stability why "

    if dpkg --purge siftsort > "$work/dpkg-r" 2>&1; then
        installed_here=false
        pass "dpkg --purge removes the package"
    else
        fail "dpkg --purge removes the package"
        cat "$work/dpkg-r"
    fi
    check "dpkg no longer knows the package" bash -c "! dpkg -s siftsort > /dev/null 2>&1"
    left=()
    while IFS= read -r path; do
        # Directories that other packages share stay.
        if [ -e "$path" ] && ! { [ -d "$path" ] && [ -n "$(ls -A "$path")" ]; }; then left+=("$path"); fi
    done < "$work/installed"
    check "nothing it installed is left (left: ${left[*]:-none})" test ${#left[@]} -eq 0
    check "its documentation directory is gone" test ! -e /usr/share/doc/siftsort
fi

# --- The Windows zip -------------------------------------------------------
if grep -q '^windows:' "$root/Makefile"; then
    zip=siftsort-$version-windows-x86_64.zip
    if make -C "$root" package-windows > "$work/windows" 2>&1; then
        pass "make package-windows builds $zip"
        unzip -Z1 "$root/$zip" > "$work/zip-contents"
        for file in siftsort.exe siftsort-tool.exe README.txt siftsort.txt siftsort-tool.txt; do
            check "the zip holds $file" grep -qx "siftsort-$version-windows-x86_64/$file" "$work/zip-contents"
        done
        unzip -q -d "$work/unzipped" "$root/$zip"
        folder=$work/unzipped/siftsort-$version-windows-x86_64
        for exe in siftsort.exe siftsort-tool.exe; do
            check "$exe is a 64-bit Windows program" bash -c "file '$folder/$exe' | grep -q 'PE32+ executable.*x86-64'"
        done
        for text in README.txt siftsort.txt siftsort-tool.txt; do
            check "$text has DOS line ends throughout" bash -c "! grep -qv \$'\\r\$' '$folder/$text'"
        done
        check "siftsort-tool.txt is the manual, as plain text" \
            bash -c "grep -q '^NAME' '$folder/siftsort-tool.txt' && ! grep -q \$'\\b' '$folder/siftsort-tool.txt'"
    else
        fail "make package-windows builds $zip"
        tail -n 30 "$work/windows"
    fi
else
    echo "skip  the Windows zip: this tree has no 'make windows' to build the programs"
fi

if [ $failures -ne 0 ]; then
    echo "package checks failed: see FAIL above"
    exit 1
fi
echo "all package checks passed"
