# shellcheck shell=bash
# The main screen as a user meets it, from a start folder that holds only
# HP48.INI: the screen after start-up, the help pages, moving and scrolling,
# entering folders, marks and their colours, Backspace, a missing serial
# device, the configuration dialog (Esc, then a saved change), Esc.
# Sourced after lib.sh; runs at E2E_ROWS lines in the E2E_FAMILY terminal.

# Rows and columns of the layout for L = E2E_ROWS lines:
#   folder list   entry r on screen row r + 1, from column 2
#   info panel    interior columns 28-59, rows 3-7
#   work area     interior columns 28-78, rows 11 to L - 2
#   dialogs       centred on row L / 2
scenario_main_screen() {
  local L=$E2E_ROWS R=$((E2E_ROWS - 2)) H=$((E2E_ROWS / 2))
  local start="$WORK/start" d="$WORK/d"
  mkdir -p "$start" "$d/LOTS"
  e2e_sample_tree "$d/HP"
  local i
  for i in $(seq -w 1 60); do printf 'file %s\r\n' "$i" >"$d/LOTS/F$i.TXT"; done
  e2e_ini "$start" 'D:\HP'
  local ini_before
  ini_before=$(cat -v "$start/HP48.INI")

  step "start-up: the main screen"
  e2e_start "$start" VORLANE_DRIVE_D="$d"
  wait_at 32 12 " HP Vorlane 1.0"
  expect_at 1 1 "╔══◄ Catalogue HP/48 ►══╗"
  expect_at 1 "$L" "╚═══════════════════════╝"
  expect_at 27 2 "█▄▄▄▄▄▄▄◄ Renseignements ►▄▄▄▄▄▄▄█"
  expect_at 63 2 "█ █ ███  █   ███"
  expect_at 63 6 "█ █ █     █  ███"
  expect_at 63 8 "◄ F1 = AIDE ►"
  expect_attr 64 8 4E
  expect_at 45 10 "◄ HP48 VORLANE ►"
  expect_at 28 3 " Pas de BIBLE HP"
  expect_at 28 4 " Chemin D:\\HP"
  expect_at 28 5 " 6 fichiers : 2 Ko"
  expect_at 28 6 " Octets libres : "
  expect_at 28 7 " Transfert : COM1 9600 Xmodem"
  expect_attr 29 7 17
  expect_at 1 2 "║ .       .   <DIR>     ║"
  expect_at 1 3 "║ ..      .   <DIR>     ║"
  expect_at 1 4 "║ JEUX    .   <DIR>     ║"
  expect_at 1 5 "║ MATH    .   <DIR>     ║"
  expect_at 1 6 "║ SOURCES .TXT    2254  ║"
  expect_at 1 7 "║ UTIL    .   <DIR>     ║"
  expect_at 1 8 "║                       ║"
  expect_attr 3 2 4F
  expect_attr 3 3 47
  expect_at 26 "$L" "▓"
  capture_screen main

  step "F1: the help pages"
  press F1
  wait_for "AIDE globale pour HP Vorlane"
  wait_at 37 12 "Cette Aide puis les autres pages."
  expect_at 28 12 "  F1   "
  expect_attr 29 12 4E
  expect_attr 37 12 2E
  expect_at 37 14 "Se déplacer dans la liste des fichiers."
  expect_at 37 19 'par "◄┘" en utilisant les paramètres de'
  capture_screen help
  if [ "$L" = 25 ]; then
    press Escape Enter Down
    sleep 0.3
    expect_at 37 12 "Cette Aide puis les autres pages."
    press F1
    wait_at 37 12 "Revenir au début ou en fin de liste."
    expect_at 28 12 "HomeFin"
    expect_at 37 22 "Editeur de fichiers au format binaire HP."
    press C-a
    wait_at 37 12 "Met à jour la base de données RU ZEDOV."
    expect_at 37 18 "ou ESC pour sortir de HP Vorlane.  "
  else
    expect_at 37 25 "Revenir au début ou en fin de liste."
    expect_at 37 37 "Met à jour la base de données RU ZEDOV."
    expect_at 37 43 "ou ESC pour sortir de HP Vorlane.  "
    press Escape Down
    sleep 0.3
    has_text "AIDE globale pour HP Vorlane" || fail "a key other than F1 closed the help"
  fi
  press F1
  wait_at 28 12 " Alt K "
  expect_at 28 15 " Alt E "
  press F1
  wait_gone "AIDE globale pour HP Vorlane"
  wait_at 32 12 " HP Vorlane 1.0"
  expect_at 1 2 "║ .       .   <DIR>     ║"

  step "moving: Down, End, Up, Home, Ctrl+X, Ctrl+E, first letters"
  press Down Down
  wait_attr 3 4 4F
  expect_attr 3 2 47
  press End
  wait_attr 3 7 4F
  expect_attr 3 6 47
  press Up
  wait_attr 3 6 4F
  press Home
  wait_attr 3 2 4F
  press C-x
  wait_attr 3 3 4F
  press C-e
  wait_attr 3 2 4F
  press m
  wait_at 1 2 "║ MATH    .   <DIR>     ║"
  expect_at 1 3 "║ SOURCES .TXT    2254  ║"
  expect_at 1 4 "║ UTIL    .   <DIR>     ║"
  expect_at 1 5 "║                       ║"
  expect_attr 3 2 4F
  press M
  wait_at 1 2 "║ MATH    .   <DIR>     ║"
  press Home
  wait_at 1 2 "║ .       .   <DIR>     ║"
  expect_attr 3 2 4F

  step "a folder longer than the window: End, scrolling both ways"
  press Down Enter
  wait_at 28 4 " Chemin D: "
  press L Enter
  wait_at 28 4 " Chemin D:\\LOTS "
  wait_at 28 5 " 62 fichiers : 0 Ko"
  expect_at 1 2 "║ .       .   <DIR>     ║"
  expect_at 1 4 "║ F01     .TXT       9  ║"
  press End
  wait_at 1 "$((L - 1))" "║ F60     .TXT       9  ║"
  expect_at 1 2 "║ F$(printf %02d $((60 - R + 1)))     .TXT       9  ║"
  expect_attr 3 "$((L - 1))" 4F
  press Home
  wait_at 1 2 "║ .       .   <DIR>     ║"
  local downs=() ups=()
  for ((i = 0; i < R; i++)); do downs+=(Down) ups+=(Up); done
  press "${downs[@]}"
  # R Downs from the first entry: the list moved up one row.
  wait_at 1 2 "║ ..      .   <DIR>     ║"
  wait_at 1 "$((L - 1))" "║ F$(printf %02d $((R - 1)))     .TXT       9  ║"
  expect_attr 3 "$((L - 1))" 4F
  press "${ups[@]}"
  # Back up R rows: the bar on row 1 with "." above it scrolled back in.
  wait_at 1 2 "║ .       .   <DIR>     ║"
  wait_attr 3 2 4F
  expect_at 1 3 "║ ..      .   <DIR>     ║"

  step "entering folders: .., HP, JEUX"
  press Down Enter
  wait_at 28 4 " Chemin D: "
  press H Enter
  wait_at 28 4 " Chemin D:\\HP "
  press J Enter
  wait_at 28 4 " Chemin D:\\HP\\JEUX"
  wait_at 28 5 " 4 fichiers : 1 Ko"
  expect_at 1 2 "║ .       .   <DIR>     ║"
  expect_at 1 3 "║ ..      .   <DIR>     ║"
  expect_at 1 4 "║ RISK    .OBJ    1038  ║"
  expect_at 1 5 "║ SUMR    .OBJ      18  ║"
  expect_attr 3 2 4F

  step "marking two files: the marked colours"
  press Down Down Enter
  wait_attr 3 5 4F
  wait_attr 3 4 74
  press Enter
  sleep 0.3
  expect_attr 3 5 4F
  press Up
  wait_attr 3 4 4F
  wait_attr 3 5 74
  expect_attr 3 2 47

  step "marks kept across folders"
  press Home Down Enter
  wait_at 28 4 " Chemin D:\\HP "
  press J Enter
  wait_at 28 4 " Chemin D:\\HP\\JEUX"
  wait_attr 3 4 74
  expect_attr 3 5 74
  expect_attr 3 3 47
  capture_screen main-marked

  step "Backspace clears the marks"
  press BSpace
  sleep 0.3
  wait_attr 3 2 4F
  wait_attr 3 4 47
  expect_attr 3 5 47

  step "PgDn with a missing serial device: code 9, no beep, then the list goes on"
  local rung
  rung=$(bells)
  press PgDn
  wait_for "PORT COM non ouvrable"
  expect_at 29 "$H" " PORT COM non ouvrable"
  expect_at 28 "$((H - 1))" "┌─────── ERREUR ────────┐"
  press Right
  wait_gone "PORT COM non ouvrable"
  expect_bells "$rung" 0
  press Down
  wait_attr 3 3 4F

  step "Alt C, then Esc: nothing kept"
  press M-c
  wait_for "Configuration"
  wait_at 32 "$((H - 5))" " PORT   "
  expect_at 42 "$((H - 5))" " COM1 "
  expect_at 42 "$((H - 3))" " 9600 "
  expect_at 42 "$((H - 1))" " Xmod "
  expect_at 42 "$((H + 1))" " 1024o"
  expect_at 42 "$((H + 3))" " $L l "
  expect_attr 32 "$((H - 5))" 2E
  expect_attr 43 "$((H - 5))" 4E
  capture_screen config
  press 0
  wait_at 42 "$((H - 3))" " 4800 "
  press Escape
  wait_gone "Configuration"
  wait_at 28 7 " Transfert : COM1 9600 Xmodem"
  [ "$(cat -v "$start/HP48.INI")" = "$ini_before" ] || fail "Esc in the dialog changed HP48.INI"

  step "Alt C: speed, protocol and block size changed and saved"
  press M-c
  wait_for "Configuration"
  press 0 0
  wait_at 42 "$((H - 3))" " 2400 "
  press 1
  wait_at 42 "$((H - 5))" " COM2 "
  press 1
  wait_at 42 "$((H - 5))" " COM1 "
  press x
  wait_at 42 "$((H - 1))" " Ymod "
  press End
  wait_at 42 "$((H + 1))" "  128o"
  press Enter
  wait_gone "Configuration"
  wait_at 28 7 " Transfert : COM1 2400 Ymodem"

  step "Esc: exit code 0, the terminal as before, HP48.INI saved"
  press Escape
  e2e_wait_exit 0
  local want
  want=$(printf 'SET PATH D:\\HP\r\nSET PORT COM1\r\nSET BAUD 2400\r\nSET MODE Ymodem\r\nSET SIZE 128\r\nSET LINE %s\r\n' "$L" | cat -v)
  [ "$(cat -v "$start/HP48.INI")" = "$want" ] || fail "HP48.INI: $(cat -v "$start/HP48.INI")"
}
