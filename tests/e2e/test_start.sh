#!/usr/bin/env bash
# The real program in a tmux terminal of 80 x 25: the main screen after
# start-up, Esc ending with exit code 0 and the terminal modes as before, the
# shell given a clear screen with the cursor at the top (alternate screen or
# not), a folder without HP48.INI ending with exit code 1 after a key and
# saying why on standard error, a terminal that cannot place the cursor
# refused.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init start "$@"
E2E_ROWS=25 E2E_FAMILY=xterm

mkdir -p "$WORK/start" "$WORK/hp/JEUX"
e2e_ini "$WORK/start" "$WORK/hp" COM1 9600 Xmodem 1024 25

step "the main screen, then Esc"
e2e_start "$WORK/start"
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
press Escape
e2e_wait_exit 0

cursor_row() { tm display -p -t main '#{cursor_y}'; }
screen_blank() { [ -z "$(screen | tr -d ' \n')" ]; }

step "xterm: the shell's screen is back, the cursor where it was"
poll screen_blank || fail "the screen is not the shell's"
[ "$(cursor_row)" = 0 ] || fail "cursor on row $(cursor_row)"

step "Linux console (no alternate screen): the screen cleared, the cursor at the top"
E2E_FAMILY=linux
e2e_start "$WORK/start"
press Escape
e2e_wait_exit 0
poll screen_blank || fail "the program's screen stayed"
[ "$(cursor_row)" = 0 ] || fail "cursor on row $(cursor_row)"
E2E_FAMILY=xterm

step "TERM=dumb is refused"
e2e_launch "$WORK/start" TERM=dumb
e2e_wait_exit 2
grep -qF "ne sait pas placer le curseur (TERM=dumb)" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"

step "no HP48.INI: the error panel, a key, exit code 1"
mkdir -p "$WORK/empty"
e2e_launch "$WORK/empty"
wait_for "HP48.INI inexistant !"
expect_at 29 12 " HP48.INI inexistant !"
expect_at 28 11 "┌─────── ERREUR ────────┐"
press Enter
e2e_wait_exit 1
for want in "vorlane : erreur 1 : HP48.INI inexistant !" "cherché ici : $WORK/empty/HP48.INI" "vorlane --help"; do
  grep -qF -- "$want" "$WORK/stderr" || fail "stderr lacks '$want': $(cat "$WORK/stderr")"
done

echo "PASS"
