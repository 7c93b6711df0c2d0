#!/usr/bin/env bash
# The real program in a tmux terminal of 80 x 25: the main screen after
# start-up, Esc ending with exit code 0 and the terminal modes as before, and
# a folder without HP48.INI ending with exit code 1 after a key.
# Arguments: the program, the source folder.
set -euo pipefail
bin=$(realpath "$1")
work=$(mktemp -d /tmp/vorlane-e2e-start-XXXXXX)
sock="vorlane-start-$$-$RANDOM"
conf="$work/tmux.conf"
printf 'set -g status off\nset -g default-terminal "screen-256color"\n' >"$conf"
tm() { tmux -L "$sock" -f "$conf" "$@"; }
cleanup() {
  tm kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*"
  echo "terminal size (rows cols): $(cat "$work/size" 2>/dev/null)"
  echo "--- screen:"
  tm capture-pane -p -t start 2>/dev/null || true
  exit 1
}

# Waits (10 s at most) until the screen holds text.
wait_for() {
  local text=$1
  for _ in $(seq 100); do
    tm capture-pane -p -t start 2>/dev/null | grep -qF -- "$text" && return 0
    sleep 0.1
  done
  fail "waited 10 s for: $text"
}

# Waits (10 s at most) for a file to appear.
wait_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  fail "the program did not end within 10 s"
}

# The text at column x (1-based) of row y (1-based) is expected; bash counts
# characters, not bytes, in a UTF-8 locale.
export LC_ALL=C.UTF-8
expect_at() {
  local row
  row=$(tm capture-pane -p -t start | sed -n "${2}p")
  local got=${row:$(($1 - 1)):${#3}}
  [ "$got" = "$3" ] || fail "row $2 column $1: expected '$3', got '$got'"
}

mkdir -p "$work/start" "$work/hp/JEUX"
printf 'SET PATH %s\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n' \
  "$work/hp" >"$work/start/HP48.INI"

# The run writes the terminal modes before and after, and the exit code.
cat >"$work/run.sh" <<EOF
cd "\$1"
stty -g >"$work/stty.before"; stty size >"$work/size"
LANG=C.UTF-8 LC_ALL=C.UTF-8 "$bin"
echo \$? >"$work/rc.tmp"
stty -g >"$work/stty.after"
mv "$work/rc.tmp" "$work/rc"
sleep 60
EOF

# --- The main screen, then Esc.
tm new-session -d -s start -x 80 -y 25 "bash $work/run.sh $work/start"
wait_for "HP48 VORLANE"
wait_for "HP Vorlane 1.0"
expect_at 1 1 "╔══◄ Catalogue HP/48 ►══╗"
expect_at 27 2 "█▄▄▄▄▄▄▄◄ Renseignements ►▄▄▄▄▄▄▄█"
expect_at 63 2 "█ █ ███  █   ███"
expect_at 63 6 "█ █ █     █  ███"
expect_at 63 8 "◄ F1 = AIDE ►"
expect_at 45 10 "◄ HP48 VORLANE ►"
expect_at 32 12 " HP Vorlane 1.0"
expect_at 39 14 "FRANCE"
expect_at 1 25 "╚═══════════════════════╝"
expect_at 26 25 "▓"
tm send-keys -t start Escape
wait_file "$work/rc"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code after Esc: $(cat "$work/rc"), expected 0"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed: $(cat "$work/stty.before") -> $(cat "$work/stty.after")"
tm kill-server >/dev/null 2>&1 || true
rm -f "$work/rc" "$work/stty.before" "$work/stty.after"

# --- No HP48.INI: the error panel, a key, exit code 1.
mkdir -p "$work/empty"
tm new-session -d -s start -x 80 -y 25 "bash $work/run.sh $work/empty"
wait_for "HP48.INI inexistant !"
expect_at 29 12 " HP48.INI inexistant !"
expect_at 28 11 "┌─────── ERREUR ────────┐"
tm send-keys -t start Enter
wait_file "$work/rc"
[ "$(cat "$work/rc")" = 1 ] || fail "exit code without HP48.INI: $(cat "$work/rc"), expected 1"
cmp -s "$work/stty.before" "$work/stty.after" || fail "terminal modes changed after the error panel"

echo "PASS"
