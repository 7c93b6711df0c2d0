#!/usr/bin/env bash
# Checks the Debian packages the build and the tests need. As root it installs
# the missing ones; otherwise it prints the one apt-get line to run and fails.
set -euo pipefail
want="cmake make gcc g++ pkg-config python3 libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev tmux socat lrzsz ckermit gkermit"
[ "${1:-}" = "--fuzz" ] && want="$want clang libclang-rt-14-dev"
missing=""
for p in $want; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null
  # shellcheck disable=SC2086
  apt-get install -y -qq $missing >/dev/null
else
  echo "Missing Debian packages. Run:"
  echo "  sudo apt-get install -y$missing"
  exit 1
fi
