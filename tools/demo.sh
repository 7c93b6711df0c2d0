#!/usr/bin/env bash
# Starts the program in a demo folder: demo/ in the source tree becomes drive
# D:, with an HP48.INI that lists D:\HP48, a small tree of real HP48 files.
# The settings, the catalogue and received files stay between runs.
# Argument: the program.
set -euo pipefail
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
demo="$root/demo"

mkdir -p "$demo/hp48"
# Sample files that are missing come back; files already there are kept.
cp -rn "$root/tests/fixtures/hp48/." "$demo/hp48/"
chmod -R u+w "$demo/hp48"
if [ ! -f "$demo/HP48.INI" ]; then
  printf 'SET PATH D:\\HP48\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n' \
    >"$demo/HP48.INI"
fi

export VORLANE_DRIVE_D="$demo"
cd "$demo"
exec "$bin"
