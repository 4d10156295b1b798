# Runs the same-bytes session on the native program in tmux and copies the
# file it saved to $2, for the page's tests to compare with.
#   bash tests/web/native_reference.sh /path/to/siftsort OUT.ss
. "$(dirname "$0")/../e2e/lib.sh"
e2e_init "$1"
E2E_TIMEOUT=30
. "$(dirname "$0")/../e2e/same_bytes_session.sh"
mkdir "$E2E_DIR/native"
session "native/café.ss"
[ -f "$E2E_DIR/native/café.ss" ] || e2e_fail "the native build saved no native/café.ss"
cp "$E2E_DIR/native/café.ss" "$2"
