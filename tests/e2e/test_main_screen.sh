#!/usr/bin/env bash
# The main screen with the real program in a tmux terminal of 80 x 25: into
# a folder of the sample tree, two files marked and shown in the marked
# colours, Backspace clearing them, Alt C changing the speed and saving,
# F1 through the three help pages, Esc; then HP48.INI holds the new speed.
# Arguments: the program, the source folder.
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d /tmp/vorlane-e2e-main-XXXXXX)
sock="vorlane-main-$$-$RANDOM"
conf="$work/tmux.conf"
printf 'set -g status off\nset -g default-terminal "screen-256color"\n' >"$conf"
tm() { tmux -L "$sock" -f "$conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

export LC_ALL=C.UTF-8

fail() {
  echo "FAIL: $*"
  echo "--- screen:"
  tm capture-pane -p -t main 2>/dev/null || true
  exit 1
}

screen() { tm capture-pane -p -t main; }

# Waits (10 s at most) until the screen holds text.
wait_for() {
  for _ in $(seq 100); do
    screen 2>/dev/null | grep -qF -- "$1" && return 0
    sleep 0.1
  done
  fail "waited 10 s for: $1"
}

# Waits (10 s at most) until the screen no longer holds text.
wait_gone() {
  for _ in $(seq 100); do
    screen 2>/dev/null | grep -qF -- "$1" || return 0
    sleep 0.1
  done
  fail "waited 10 s for this to go: $1"
}

# Waits (10 s at most) until row y, from column x, reads text.
wait_at() {
  local x=$1 y=$2 text=$3 row=""
  for _ in $(seq 100); do
    row=$(screen | sed -n "${y}p")
    [ "${row:$((x - 1)):${#text}}" = "$text" ] && return 0
    sleep 0.1
  done
  fail "row $y column $x: expected '$text', got '${row:$((x - 1)):${#text}}'"
}

# The colour escapes of the folder list window's part (its first 25
# columns) of row y of a screen captured with escapes, without the text:
# two rows drawn in the same colours give the same string.
colours_in() {
  printf '%s\n' "$1" | sed -n "${2}p" |
    perl -CSD -ne 'my ($n, $o) = (0, ""); chomp;
      while (length($_) && $n < 25) { if (s/^(\e\[[0-9;]*m)//) { $o .= $1 } else { s/^.//s; $n++ } }
      print $o' | cat -v
}
capture_colours() { tm capture-pane -e -p -t main; }

# Marks shown on rows 4 and 5 only, in red on light grey, the bar on row 6,
# row 7 in the list colours: all read from one capture.
marks_shown() {
  local cap m
  cap=$(capture_colours)
  m=$(colours_in "$cap" 4)
  [ "$(colours_in "$cap" 5)" = "$m" ] && [ "$(colours_in "$cap" 6)" != "$m" ] &&
    [ "$(colours_in "$cap" 7)" != "$m" ] && [ "$(colours_in "$cap" 7)" = "$(colours_in "$cap" 3)" ] &&
    echo "$m" | grep -qE '(31|38;5;1)[;m].*(47|48;5;7)m|(47|48;5;7)[;m].*(31|38;5;1)m'
}

# No row of the list in the marked colours: rows 4, 5 and 7 alike.
marks_cleared() {
  local cap
  cap=$(capture_colours)
  [ "$(colours_in "$cap" 4)" = "$(colours_in "$cap" 7)" ] && [ "$(colours_in "$cap" 5)" = "$(colours_in "$cap" 7)" ]
}

list_colours() {
  local cap r
  cap=$(capture_colours)
  for r in 2 3 4 5 6 7 8; do echo "row $r: $(colours_in "$cap" $r)"; done
}

# The list of the tree's UTIL folder: ., .., ABOUT.GRO, BFI.HP, CIRCUITO.HP,
# DEC3IN.G48, ... (rows 2, 3, 4 ... of the screen).
mkdir -p "$work/start"
cp -r "$src/../shared/corpus/hp48" "$work/hp" 2>/dev/null || cp -r /work/shared/corpus/hp48 "$work/hp"
ini=$'SET PATH '"$work/hp"$'\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n'
printf '%s' "$ini" >"$work/start/HP48.INI"

cat >"$work/run.sh" <<RUN
cd "\$1"
VORLANE_COM1=/nonexistent LANG=C.UTF-8 LC_ALL=C.UTF-8 "$bin"
echo \$? >"$work/rc.tmp"
mv "$work/rc.tmp" "$work/rc"
sleep 60
RUN

tm new-session -d -s main -x 80 -y 25 "bash $work/run.sh $work/start"
wait_for "HP48 VORLANE"
wait_at 1 2 "║ .       .   <DIR>"

# U jumps to UTIL, Enter goes in.
tm send-keys -t main U Enter
wait_at 1 4 "║ ABOUT   .GRO"
wait_for "UTIL"
wait_at 1 5 "║ BFI     .HP"

# Two marks: ABOUT.GRO (row 4) and BFI.HP (row 5); the bar moves on to
# CIRCUITO.HP (row 6). Waits 10 s at most.
tm send-keys -t main Down Down Enter Enter
ok=""
for _ in $(seq 100); do
  marks_shown && ok=1 && break
  sleep 0.1
done
[ -n "$ok" ] || fail "the marked colours are not shown on rows 4 and 5: $(list_colours)"

# Backspace: no marks, the rows back in the list colours.
tm send-keys -t main BSpace
ok=""
for _ in $(seq 100); do
  marks_cleared && ok=1 && break
  sleep 0.1
done
[ -n "$ok" ] || fail "a mark is still shown after Backspace: $(list_colours)"
wait_at 1 2 "║ .       .   <DIR>"

# Alt C: the speed from 9600 to 4800, Enter saves.
tm send-keys -t main M-c
wait_for "Configuration"
wait_at 32 7 " PORT   "
tm send-keys -t main 0
wait_at 42 9 " 4800 "
tm send-keys -t main Enter
wait_gone "Configuration"
wait_at 28 7 " Transfert : COM1 4800 Xmodem"

# F1: three pages, the fourth press closes the help.
tm send-keys -t main F1
wait_for "AIDE globale pour HP Vorlane"
wait_for "Cette Aide puis les autres pages."
tm send-keys -t main Escape
sleep 0.3
screen | grep -qF "Cette Aide puis les autres pages." || fail "Esc turned the help page"
tm send-keys -t main F1
wait_for "Revenir au début ou en fin de liste."
tm send-keys -t main F1
wait_for "Met à jour la base de données RU ZEDOV."
tm send-keys -t main F1
wait_gone "AIDE globale pour HP Vorlane"
wait_for "HP Vorlane 1.0"

tm send-keys -t main Escape
for _ in $(seq 100); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
[ -s "$work/rc" ] || fail "the program did not end within 10 s of Esc"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code after Esc: $(cat "$work/rc")"

want=$'SET PATH '"$work/hp"$'\r\nSET PORT COM1\r\nSET BAUD 4800\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n'
[ "$(cat -v "$work/start/HP48.INI")" = "$(printf '%s' "$want" | cat -v)" ] ||
  fail "HP48.INI: $(cat -v "$work/start/HP48.INI")"

echo "PASS"
