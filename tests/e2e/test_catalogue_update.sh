#!/usr/bin/env bash
# Alt M with the real program in a tmux terminal of 80 x 25 over the sample
# tree: the tree with its counts and the total on the screen, O creates
# RU_Zedov, O lists no missing file, the key that ends the final wait is the
# main loop's; then RU_Zedov holds one record per HP48 file in scan order.
# Arguments: the program, the source folder.
set -euo pipefail
bin=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d /tmp/vorlane-e2e-update-XXXXXX)
sock="vorlane-update-$$-$RANDOM"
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

mkdir -p "$work/start"
cp -r "$src/tests/fixtures/hp48" "$work/hp"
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

tm send-keys -t main M-m
wait_for "Mise à jour de la Bible HP ? (O/N)"
wait_for "├──JEUX                   2        1 Ko"
wait_for "├──MATH                   2        2 Ko"
wait_for "└──UTIL                   5        2 Ko"
wait_for " Total des fichiers :     9        5 Ko"
[ -e "$work/start/LISTE_HP.\$\$\$" ] || fail "no scan list while the question waits"

tm send-keys -t main O
wait_for "Chercher les fichiers MANQUANTS ? (O/N)"
wait_for "-> Ajout de 9 fichiers"
tm send-keys -t main O
wait_for "-> 9 fichiers dans la Bible."
[ -e "$work/start/LISTE_HP.\$\$\$" ] && fail "the scan list is still there"

# The key ending the final wait is the main loop's next command: Esc
# ends the program.
tm send-keys -t main Escape
for _ in $(seq 100); do
  [ -s "$work/rc" ] && break
  sleep 0.1
done
[ -s "$work/rc" ] || fail "the program did not end within 10 s of the Esc ending the wait"
[ "$(cat "$work/rc")" = 0 ] || fail "exit code after Esc: $(cat "$work/rc")"

bible=$(ls "$work/start" | grep -ix 'ru_zedov' || true)
[ -n "$bible" ] || fail "no RU_Zedov in $(ls "$work/start")"
size=$(stat -c %s "$work/start/$bible")
[ "$size" = $((9 * 244)) ] || fail "RU_Zedov has $size bytes"
names=$(python3 - "$work/start/$bible" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
for i in range(0, len(data), 244):
    r = data[i:i + 244]
    name = r[1:1 + r[0]].rstrip(b"\0").decode()
    cat = r[14:14 + r[13]].rstrip(b"\0").decode()
    print(cat + "/" + name + "/" + r[35:38].decode())
PY
)
want="JEUX/RISK.OBJ/NEW
JEUX/SUMR.OBJ/NEW
MATH/LISSA.OBJ/NEW
MATH/MATH.OBJ/NEW
UTIL/ENC1.G48/NEW
UTIL/ENC2.G48/NEW
UTIL/ROUND/NEW
UTIL/TEA48.LIB/LIB
UTIL/TEA49.LIB/LIB"
[ "$names" = "$want" ] || fail "records: $names"
echo "PASS"
