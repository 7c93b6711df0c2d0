#!/usr/bin/env bash
# Starts the program in a demo folder: demo/ in the source tree becomes drive
# D:, with an HP48.INI that lists D:\HP48, a small tree of real HP48 files.
# The settings, the catalogue and received files stay between runs; a sample
# file that is missing comes back, with its date. rm -rf demo starts afresh.
# Argument: the program. VORLANE_DEMO names another demo folder (tests).
set -euo pipefail
bin=$(realpath "$1")
root=$(cd "$(dirname "$0")/.." && pwd)
demo=${VORLANE_DEMO:-$root/demo}
samples="$root/tests/fixtures/hp48"

# git keeps no file dates, so the sample files get theirs from this table:
# spread over years and months, they give the statistics calendar something
# to show.
dates=(
  "JEUX/Risk.obj   1994-07-14 11:16"
  "JEUX/Sumr.obj   1995-02-03 09:30"
  "MATH/Lissa.obj  1996-05-20 18:02"
  "MATH/Lissa.rpl  1996-05-20 17:45"
  "MATH/Math.obj   1997-10-08 14:20"
  "UTIL/DEC3IN.G48 1999-12-31 12:00"
  "UTIL/ENC1.G48   2000-01-15 10:10"
  "UTIL/ENC2.G48   2000-01-15 10:12"
  "UTIL/ROUND      1998-06-11 08:40"
  "UTIL/tea48.lib  1993-04-02 21:05"
  "UTIL/tea49.lib  2001-09-27 16:30"
  "SOURCES.TXT     2026-12-01 12:00"
)

mkdir -p "$demo/hp48"
for entry in "${dates[@]}"; do
  read -r rel day time <<<"$entry"
  [ -e "$demo/hp48/$rel" ] && continue
  mkdir -p "$(dirname "$demo/hp48/$rel")"
  cp "$samples/$rel" "$demo/hp48/$rel"
  chmod u+w "$demo/hp48/$rel"
  touch -d "$day $time" "$demo/hp48/$rel"
done
# Sample files the table does not know yet come back too, with their own date.
cp -rn --preserve=timestamps "$samples/." "$demo/hp48/"
chmod -R u+w "$demo/hp48"
if [ ! -f "$demo/HP48.INI" ]; then
  printf 'SET PATH D:\\HP48\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n' \
    >"$demo/HP48.INI"
fi

export VORLANE_DRIVE_D="$demo"
cd "$demo"
exec "$bin"
