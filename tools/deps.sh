#!/usr/bin/env bash
# Checks the Debian packages a make target needs. As root it installs the
# missing ones; otherwise it prints the one apt-get line to run and fails.
#   tools/deps.sh --run    building and running the program (make run)
#   tools/deps.sh          that, and the tests, the benchmarks and the peers
#                          the tests run against (make test, make bench)
#   tools/deps.sh --fuzz   that, and clang for the fuzz targets
#   tools/deps.sh --lint   that of make test, and the linters (make lint)
set -euo pipefail

# One package a word; a new tool or peer of the tests goes in its list.
run_pkgs="cmake make gcc g++ libncurses-dev libpng-dev"
# The last four build the emulated calculator (../shared/hp48emu/build.sh):
# installed here, before the tests that start it side by side.
test_pkgs="pkg-config python3 libgtest-dev libgmock-dev libbenchmark-dev tmux socat lrzsz ckermit gkermit
  libreadline-dev liblua5.4-dev libglib2.0-dev bzip2"
fuzz_pkgs="clang libclang-rt-14-dev"
lint_pkgs="clang-format clang-tidy shellcheck"

case "${1:-}" in
  --run) want="$run_pkgs" ;;
  "") want="$run_pkgs $test_pkgs" ;;
  --fuzz) want="$run_pkgs $test_pkgs $fuzz_pkgs" ;;
  --lint) want="$run_pkgs $test_pkgs $lint_pkgs" ;;
  *) echo "usage: $0 [--run|--fuzz|--lint]" >&2; exit 2 ;;
esac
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
