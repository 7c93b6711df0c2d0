#!/usr/bin/env bash
# The demo of `make run` (tools/demo.sh): the sample files keep the dates of
# its table, so Alt M and Alt S give a calendar spread over the months; a
# file goes to the README's rx line with XMODEM; a second start brings back
# a sample file that was removed, with its date, and leaves the files and
# settings the user changed as they are. With E2E_SCREENS it writes the
# README's captures (demo-main, demo-editor, demo-send).
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/scenario_transfer.sh"  # same_padded
e2e_init demo "$@"
E2E_ROWS=25 E2E_FAMILY=xterm
demo="$WORK/demo"

step "make run's demo: the main screen"
{
  echo "export VORLANE_DEMO=$(printf %q "$demo") VORLANE_COM1=$(printf %q "$WORK/com1")"
  printf '%q %q 2>%q\n' "$SRC/tools/demo.sh" "$BIN" "$WORK/stderr"
  echo "sleep 600"
} >"$WORK/run.sh"
tm new-session -d -s main -x 80 -y 25 "bash $WORK/run.sh"
wait_for "Chemin D:\\HP48"
wait_at 32 12 " HP Vorlane 1.0"
capture_screen demo-main

step "Alt M, then Alt R on the first record"
press M-m
wait_for "Mise à jour de la Bible HP ? (O/N)"
press O
wait_for "Chercher les fichiers MANQUANTS ? (O/N)"
press N
wait_for "9 fichiers dans la Bible."
press Right
wait_at 32 12 " HP Vorlane 1.0"
press M-r
wait_for "RISK.OBJ"
wait_for "0001/0009"
capture_screen demo-editor
press Escape
wait_at 32 12 " HP Vorlane 1.0"

step "PgUp with XMODEM to the README's rx line"
rx_line=$(grep -o "SYSTEM:'rx -c NAME 2>/dev/null'" "$SRC/README.md" | head -1)
[ -n "$rx_line" ] || fail "no rx line in README.md"
mkdir -p "$WORK/calc"
(cd "$WORK/calc" && timeout 60 socat pty,raw,echo=0,link="$WORK/com1",wait-slave "${rx_line/NAME/RISK.OBJ}") &
E2E_PIDS+=($!)
calc=$!
poll test -e "$WORK/com1" || fail "socat made no $WORK/com1"
press J Enter
wait_at 28 4 " Chemin D:\\HP48\\JEUX"
press Down Down Enter
wait_attr 3 4 74
press PgUp
# rx sends its first 'C' at once; when that is before the program has
# cleared the line for the transfer, the next comes 14 s later.
E2E_WAIT=40 wait_for "Une touche pour continuer ..."
capture_screen demo-send
press Space
wait_at 32 12 " HP Vorlane 1.0"
wait "$calc" || fail "the rx line failed"
same_padded "$WORK/calc/RISK.OBJ" "$SRC/tests/fixtures/hp48/JEUX/Risk.obj"
press Home Down Enter
wait_at 28 4 " Chemin D:\\HP48 "

step "Alt S: the calendar spread over the months"
press M-s
wait_file "$demo/HP_STAT.PRN"
# JAN: ENC1, ENC2; FEV: SUMR; AVR: TEA48; MAI: LISSA; JUI: ROUND; JUI: RISK;
# SEP: TEA49; OCT: MATH (LISSA.RPL and DEC3IN.G48 are no HP48 objects).
grep -q "^  2   1   0   1   1   1   1   0   1   1   0   0 "$'\r'"\$" "$demo/HP_STAT.PRN" ||
  fail "calendar: $(grep -a -A5 CALENDRIER "$demo/HP_STAT.PRN" | tail -2 | iconv -f cp437 -t utf-8)"
tm kill-server

step "a second start: a removed sample back with its date, changes kept"
rm "$demo/hp48/JEUX/Risk.obj"
echo changed >>"$demo/hp48/JEUX/Sumr.obj"
cp "$demo/hp48/JEUX/Sumr.obj" "$WORK/sumr.changed"
sed -i 's/Xmodem/Ymodem/' "$demo/HP48.INI"
cp "$demo/HP48.INI" "$WORK/ini.changed"
VORLANE_DEMO=$demo "$SRC/tools/demo.sh" /bin/true
cmp -s "$demo/hp48/JEUX/Risk.obj" "$SRC/tests/fixtures/hp48/JEUX/Risk.obj" || fail "Risk.obj not restored"
[ "$(date -r "$demo/hp48/JEUX/Risk.obj" '+%Y-%m-%d %H:%M')" = "1994-07-14 11:16" ] ||
  fail "Risk.obj restored with the date $(date -r "$demo/hp48/JEUX/Risk.obj")"
cmp -s "$demo/hp48/JEUX/Sumr.obj" "$WORK/sumr.changed" || fail "the changed Sumr.obj was replaced"
cmp -s "$demo/HP48.INI" "$WORK/ini.changed" || fail "the changed HP48.INI was replaced"

echo "PASS"
