#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, and any
# named as arguments, when one is missing. Runs apt-get as root, or through
# sudo; otherwise says what to run.
set -eu

packages=(cmake make g++ pkg-config libncurses-dev libgtest-dev libgmock-dev tmux
          clang libclang-rt-14-dev libcli11-dev nlohmann-json3-dev python3
          chromium python3-numpy time)
# With --list first: prints the packages, one a line, and installs nothing.
list_only=false
if [ "${1:-}" = --list ]; then
  list_only=true
  shift
fi
# A make target may need more: it names them as arguments.
packages+=("$@")

# With --windows: also the cross compiler, wine and googletest's sources.
if [ "${1:-}" = --windows ]; then
  packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64 googletest
            libcli11-dev nlohmann-json3-dev tmux python3 util-linux)
fi

if $list_only; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

# A package counts as there when it is installed, or when an installed
# package provides it (another build of Node that brings its own npm).
provided=" $(dpkg-query -W -f='${db:Status-Abbrev} ${Provides}\n' 2>/dev/null | sed -n 's/^ii *//p' |
             tr ',' '\n' | sed 's/ *(.*//; s/^ *//' | tr '\n' ' ') "
missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' &&
     [[ "$provided" != *" $p "* ]]; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  sudo=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  sudo=(sudo)
else
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq "${missing[@]}"
