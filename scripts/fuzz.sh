#!/usr/bin/env bash
# Fuzzes the data file reader with libFuzzer.
#
#   scripts/fuzz.sh [SECONDS]   build with clang in build-fuzz and fuzz for
#                               SECONDS (default 60) from the seed corpus
#   scripts/fuzz.sh --seed      write the seed corpus tests/fuzz/corpus again
#
# The corpus is copied to a temporary directory first, so a run never
# changes the repository; crash inputs land in the build directory.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="$root/tests/fuzz/corpus"

write_seeds() {
    mkdir -p "$corpus"
    python3 - "$corpus" <<'PY'
import os, struct, sys

out = sys.argv[1]

def image(criteria=(), objects=(), extra=b""):
    b = bytearray(b"S&S1a" + bytes(1806))
    for k, (name, weight) in criteria:
        at = 5 + 42 * k
        b[at:at + len(name)] = name
        b[at + 41] = weight & 0xFF
    for j, (name, ratings, reserved, score) in objects:
        at = 467 + 64 * j
        b[at:at + len(name)] = name
        b[at + 51:at + 51 + len(ratings)] = bytes(r & 0xFF for r in ratings)
        b[at + 61] = reserved
        b[at + 62:at + 64] = struct.pack("<h", score)
    return bytes(b) + extra

def pad(text, width):
    return text.ljust(width, b" ")

seeds = {
    "empty": image(),
    "typical": image(
        [(0, (pad(b"Price", 40), 7)), (1, (pad(b"Noise", 40), -3)), (2, (pad(b"Caf\x82", 40), 1))],
        [(0, (pad(b"Big one", 50), [5, 1, 3], 0, 30)),
         (1, (pad(b"Even", 50), [3, 3, 2], 0, -0x8000)),
         (2, (pad(b"New", 50), [3, 3, 3], 0, 2000)),
         (3, (pad(b"\x1b[2J\x07", 50), [1, 2, 5], 0x41, -12))]),
    "full": image(
        [(k, (pad(b"C%d" % k, 40), (k % 9 + 1) * (-1 if k % 2 else 1))) for k in range(10)],
        [(j, (pad(b"O%d" % j, 50), [(j + k) % 5 + 1 for k in range(10)], 0, 450 - 40 * j or 1))
         for j in range(20)]),
    "leftovers": image(
        [(0, (pad(b"Kept", 40), 9)), (3, (b"removed", 0))],
        [(0, (pad(b"In use", 50), [2], 0xFF, 1)),
         (4, (pad(b"Cancelled", 50), [4, 9, 2], 7, 0))]),
    "longer": image([(0, (b"x", -9))], [(0, (b"y", [5], 0, 45))], extra=bytes(range(40))),
    "short": b"S&S1a" + bytes(100),
    "other": b"ABCDE",
    "weight-out-of-range": image([(0, (b"w", 12))]),
}
for name, data in seeds.items():
    with open(os.path.join(out, "seed-" + name), "wb") as f:
        f.write(data)
PY
}

if [[ "${1:-}" == "--seed" ]]; then
    write_seeds
    exit 0
fi

seconds="${1:-60}"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER="${CXX:-clang++}" \
    -DSIFTSORT_SANITIZE=ON -DSIFTSORT_FUZZ=ON -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build "$build" --target load_fuzz -j "$(nproc)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$corpus"/* "$work"/
"$build/tests/load_fuzz" -max_total_time="$seconds" -artifact_prefix="$build/" "$work"
