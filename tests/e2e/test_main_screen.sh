#!/usr/bin/env bash
# The main screen with the real program in a tmux terminal of 80 x 25: into
# a folder of the sample tree, two files marked and shown in the marked
# colours, Backspace clearing them, Alt C changing the speed and saving,
# F1 through the four help pages, Esc; then HP48.INI holds the new speed.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
# A terminal without back-colour erase: blanks carry their colours, which
# the row comparisons below rely on.
E2E_TMUX_TERM=screen-256color
e2e_init main "$@"
E2E_ROWS=25 E2E_FAMILY=xterm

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
  [ -n "$m" ] && [ "$(colours_in "$cap" 5)" = "$m" ] && [ "$(colours_in "$cap" 6)" != "$m" ] &&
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

# The list of the sample tree's UTIL folder: ., .., DEC3IN.G48, ENC1.G48,
# ENC2.G48, ROUND, TEA48.LIB, TEA49.LIB (rows 2, 3, 4 ... of the screen).
mkdir -p "$WORK/start"
cp -r "$SRC/tests/fixtures/hp48" "$WORK/hp"
e2e_ini "$WORK/start" "$WORK/hp" COM1 9600 Xmodem 1024 25

step "start-up"
e2e_start "$WORK/start"
wait_at 1 2 "║ .       .   <DIR>"

step "U jumps to UTIL, Enter goes in"
press U Enter
wait_at 1 4 "║ DEC3IN  .G48"
wait_for "UTIL"
wait_at 1 5 "║ ENC1    .G48"

step "two marks: DEC3IN.G48 (row 4) and ENC1.G48 (row 5); the bar moves on to row 6"
press Down Down Enter Enter
wait_at 3 6 "ENC2    .G48"
wait_attr 3 4 74
expect_attr 3 5 74
expect_attr 3 6 4F
expect_attr 3 7 47
poll marks_shown || fail "the marked colours are not shown on rows 4 and 5: $(list_colours)"

step "Backspace: no marks, every row in the list colours again"
press BSpace
wait_at 1 2 "║ .       .   <DIR>"
wait_attr 3 4 47
expect_attr 3 5 47
poll marks_cleared || fail "a mark is still shown after Backspace: $(list_colours)"

step "Alt C: the speed from 9600 to 4800, Enter saves"
press M-c
wait_for "Configuration"
wait_at 32 7 " PORT   "
press 0
wait_at 42 9 " 4800 "
press Enter
wait_gone "Configuration"
wait_at 28 7 " Transfert : COM1 4800 Xmodem"

step "F1: four pages, the fifth press closes the help"
press F1
wait_for "AIDE globale pour HP Vorlane"
wait_for "Cette Aide puis les autres pages."
press Escape
sleep 0.3
has_text "Cette Aide puis les autres pages." || fail "Esc turned the help page"
press F1
wait_for "Revenir au début ou en fin de liste."
press F1
wait_for "Met à jour la base de données RU ZEDOV."
press F1
wait_for "Mode Kermit : le PC sert la HP48 (SEND,"
press F1
wait_gone "AIDE globale pour HP Vorlane"
wait_for "HP Vorlane 1.0"

step "Esc, then HP48.INI"
press Escape
e2e_wait_exit 0
want=$'SET PATH '"$WORK/hp"$'\r\nSET PORT COM1\r\nSET BAUD 4800\r\nSET MODE Xmodem\r\nSET SIZE 1024\r\nSET LINE 25\r\n'
[ "$(cat -v "$WORK/start/HP48.INI")" = "$(printf '%s' "$want" | cat -v)" ] ||
  fail "HP48.INI: $(cat -v "$WORK/start/HP48.INI")"

echo "PASS"
