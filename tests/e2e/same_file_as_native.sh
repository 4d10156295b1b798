# The Windows build and the native one save the same bytes for the same
# keys. Both run the same session in turn, each in tmux (the .exe through
# SIFTSORT_LAUNCH): criteria with accented names and signed priorities,
# one of them deleted, objects with ratings, one edited, then Save under a
# name with an accented letter. The two files must be equal byte for byte
# and both saved under the same UTF-8 name.
#   SIFTSORT_NATIVE=/path/to/siftsort SIFTSORT_LAUNCH="wine ..." \
#     bash tests/e2e/same_file_as_native.sh /path/to/siftsort.exe
. "$(dirname "$0")/lib.sh"
e2e_init "$1"
E2E_TIMEOUT=30
WINDOWS_PROGRAM=$E2E_PROGRAM
WINDOWS_LAUNCH=$E2E_LAUNCH
NATIVE_PROGRAM=${SIFTSORT_NATIVE:-}
[ -n "$NATIVE_PROGRAM" ] && [ -x "$NATIVE_PROGRAM" ] ||
    e2e_fail "SIFTSORT_NATIVE must name the native build's siftsort (now '$NATIVE_PROGRAM')"

. "$(dirname "$0")/same_bytes_session.sh"

e2e_step "the native build"
E2E_PROGRAM=$NATIVE_PROGRAM
E2E_LAUNCH=
mkdir "$E2E_DIR/native"
session "native/café.ss"

e2e_step "the Windows build"
E2E_PROGRAM=$WINDOWS_PROGRAM
E2E_LAUNCH=$WINDOWS_LAUNCH
mkdir "$E2E_DIR/windows"
session "windows/café.ss"

native=$E2E_DIR/native/café.ss
windows=$E2E_DIR/windows/café.ss
[ -f "$native" ] || e2e_fail "the native build saved no native/café.ss: $(ls "$E2E_DIR/native")"
[ -f "$windows" ] || e2e_fail "the Windows build saved no windows/café.ss: $(ls "$E2E_DIR/windows")"
[ "$(wc -c <"$native")" -eq 1811 ] || e2e_fail "the native file is $(wc -c <"$native") bytes"
cmp "$native" "$windows" >&2 || e2e_fail "the Windows build saved other bytes than the native one"
# Not the empty tables: the names went out in code page 437.
LC_ALL=C grep -qa "$(printf 'Gr\x94\xe1e')" "$native" || e2e_fail "the saved file does not hold the first criterion"
echo "PASS"
