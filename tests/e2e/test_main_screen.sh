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

# The colour escapes of the folder list window's part of one screen row
# (its first 25 columns), without the text: two rows drawn in the same
# colours give the same string.
colours_of_row() {
  tm capture-pane -e -p -t main | sed -n "${1}p" |
    perl -CSD -ne 'my ($n, $o) = (0, ""); chomp;
      while (length($_) && $n < 25) { if (s/^(\e\[[0-9;]*m)//) { $o .= $1 } else { s/^.//s; $n++ } }
      print $o' | cat -v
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

# Two marks: ABOUT.GRO (row 4) and BFI.HP (row 5); the bar moves on to row 6.
tm send-keys -t main Down Down Enter Enter
wait_at 3 6 "CIRCUITO.HP"
sleep 0.3
marked=$(colours_of_row 4)
[ -n "$marked" ] || fail "no colour escapes on row 4"
[ "$(colours_of_row 5)" = "$marked" ] || fail "the two marked rows differ: $marked / $(colours_of_row 5)"
plain=$(colours_of_row 7)
[ "$plain" != "$marked" ] || fail "a marked row looks like an unmarked one: $marked"
[ "$(colours_of_row 6)" != "$marked" ] || fail "the bar looks like a marked row"
# Red on light grey.
echo "$marked" | grep -qE '(31|38;5;1)[;m].*(47|48;5;7)m|(47|48;5;7)[;m].*(31|38;5;1)m|31;47m|47;31m' ||
  fail "the marked colours are not red on light grey: $marked"

# Backspace: no marks, every row in the list colours again.
tm send-keys -t main BSpace
wait_at 1 2 "║ .       .   <DIR>"
sleep 0.3
[ "$(colours_of_row 5)" = "$(colours_of_row 7)" ] || fail "a mark is still shown after Backspace: $(colours_of_row 5)"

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
