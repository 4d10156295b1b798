# Every program that the page's build and its tests run must come from a
# package the set-up installs: one that only happened to be on the machine
# that ran the tests (pyftsubset, say, which is Debian's fonttools, not
# python3-fonttools) would fail `make web` on a fresh one.
#   bash tests/web/check_setup.sh PACKAGE...   (the set-up's packages)
set -euo pipefail

# Each program, and who runs it.
programs=(
  cmake:Makefile make:Makefile emcmake:Makefile emcc:CMake em++:CMake
  wasm-opt:emcc node:emcc /usr/bin/python3:cmake/web.cmake pyftsubset:web/build_page.py
  npm:tests/web/run.sh chromium:tests/web/page_test.js tmux:tests/web/native_reference.sh
  Xvfb:tests/web/real_keys.sh xdotool:tests/web/real_keys.js
)

# The set-up's packages and what they depend on, which apt installs with them.
listed=" $* $(for package in "$@"; do
  dpkg-query -W -f='${Depends},${Pre-Depends}\n' "$package" 2>/dev/null | tr ',|' '\n\n' | sed 's/ *(.*//; s/^ *//; s/:.*//'
done | sort -u | tr '\n' ' ') "
# What each installed package provides besides itself.
provides() {
  dpkg-query -W -f='${Provides}' "$1" 2>/dev/null | tr ',' '\n' | sed 's/ *(.*//; s/^ *//'
}

# The packages that own a program's file, by its path or where its links lead.
owners() {
  local path=$1 real
  real=$(readlink -f "$path")
  for candidate in "$path" "$real" "${path/#\/usr\/bin/\/bin}" "${real/#\/usr\/bin/\/bin}"; do
    if found=$(dpkg -S "$candidate" 2>/dev/null); then
      echo "$found" | grep -v '^diversion' | sed 's/: .*//' | tr ',' '\n' | sed 's/:.*//; s/^ *//'
      return 0
    fi
  done
  return 1
}

unlisted=0
for entry in "${programs[@]}"; do
  program=${entry%%:*}
  caller=${entry#*:}
  if ! path=$(command -v "$program"); then
    echo "$program (run by $caller) is not installed: no package of the set-up brings it" >&2
    unlisted=1
    continue
  fi
  if ! packages=$(owners "$path"); then
    echo "$program (run by $caller, $path) comes from no Debian package" >&2
    unlisted=1
    continue
  fi
  ok=false
  for package in $packages; do
    [[ "$listed" == *" $package "* ]] && ok=true
    for virtual in $(provides "$package"); do [[ "$listed" == *" $virtual "* ]] && ok=true; done
  done
  if ! $ok; then
    echo "$program (run by $caller) comes from $(echo $packages), which the set-up does not install" >&2
    unlisted=1
  fi
done
[ "$unlisted" -eq 0 ] && echo "every program the page's build and tests run comes from a package the set-up installs"
exit "$unlisted"
