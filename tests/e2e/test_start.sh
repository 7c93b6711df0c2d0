#!/usr/bin/env bash
# The real program in a tmux terminal of 80 x 25: the main screen after
# start-up, Esc ending with exit code 0 and the terminal modes as before, and
# a folder without HP48.INI ending with exit code 1 after a key.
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

step "no HP48.INI: the error panel, a key, exit code 1"
mkdir -p "$WORK/empty"
e2e_launch "$WORK/empty"
wait_for "HP48.INI inexistant !"
expect_at 29 12 " HP48.INI inexistant !"
expect_at 28 11 "┌─────── ERREUR ────────┐"
press Enter
e2e_wait_exit 1

echo "PASS"
