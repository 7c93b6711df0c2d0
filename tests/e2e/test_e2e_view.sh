#!/usr/bin/env bash
# Alt V with the real program in tmux: the contents of a list and of a
# program made on the calculator as an indented tree, moving through a
# long one, a damaged file's rows up to the damage, E writing the export
# beside the file and asking before it replaces one, Esc giving back the
# screen as it was; on 25, 43 and 50 lines.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"

scenario_view() {
  local L=$E2E_ROWS start="$WORK/start" d="$WORK/d"
  mkdir -p "$d/OBJ"
  cp "$SRC/tests/fixtures/objects/LI.HP" "$d/OBJ/A.HP"
  cp "$SRC/tests/fixtures/hp48/MATH/Math.obj" "$d/OBJ/B.OBJ"
  head -c 200 "$SRC/tests/fixtures/hp48/JEUX/Risk.obj" >"$d/OBJ/C.OBJ"
  cp "$SRC/tests/fixtures/objects/AR.HP" "$d/OBJ/D.HP"
  e2e_ini "$start" 'D:\OBJ' COM1 9600 Xmodem 1024 "$L"
  e2e_start "$start" VORLANE_DRIVE_D="$d"

  step "Alt V on a list made on the calculator: its elements as rows"
  # "." and ".." come first.
  wait_at 3 4 "A       .HP"
  press Down Down
  local before
  before=$(screen)
  press M-v
  wait_for "Contenu de l'objet"
  wait_at 29 11 "A.HP"
  wait_at 29 12 "Liste"
  wait_at 29 13 "  Réel  1"
  wait_at 29 14 "  Chaîne  \"A\""
  wait_at 29 15 "  Complexe  (2,3)"
  wait_for "ligne 1/4"
  wait_at 29 $((L - 2)) "↑↓←→ PgUp PgDn Home End  E exporte  Esc ferme"
  capture_screen view-list
  press Escape
  wait_gone "Contenu de l'objet"
  [ "$(screen)" = "$before" ] || fail "the screen after Esc differs from the one before Alt V"

  step "A long program: Down, PgDn, End, Home"
  press Down M-v
  wait_at 29 12 "Programme"
  press Down
  wait_for "ligne 2"
  wait_at 29 12 "  Commande  «"
  press PgDn
  wait_for "ligne $((2 + L - 14))"
  press End
  wait_for "/391"
  wait_at 29 $((L - 3)) "  Commande  »"
  press Home
  wait_for "ligne 1/391"
  wait_at 29 12 "Programme"
  press Escape
  wait_gone "Contenu de l'objet"

  step "A program cut short: the rows read, then the damage"
  press Down M-v
  press End
  wait_for "Fichier endommagé"
  wait_for "Objet tronqué : il manque 2 octet(s) (octet 199)"
  press Escape
  wait_gone "Contenu de l'objet"

  step "E on an array: D.CSV beside it; again: the question, N keeps it"
  press Down M-v
  wait_at 29 13 "  [ 1 2 3 ]"
  press e
  wait_for "Écrit : D.CSV"
  wait_file "$d/OBJ/D.CSV"
  [ "$(cat "$d/OBJ/D.CSV")" = $'1,2,3\r' ] || fail "D.CSV holds: $(od -c "$d/OBJ/D.CSV")"
  printf 'mine' >"$d/OBJ/D.CSV"
  press e
  wait_for "D.CSV existe : le remplacer (O/N) ? N"
  press n
  wait_for "D.CSV gardé tel quel"
  [ "$(cat "$d/OBJ/D.CSV")" = mine ] || fail "D.CSV was replaced after N"
  press e
  wait_for "D.CSV existe"
  press o
  wait_for "Écrit : D.CSV"
  [ "$(cat "$d/OBJ/D.CSV")" = $'1,2,3\r' ] || fail "D.CSV not replaced after O"
  press Escape
  wait_gone "Contenu de l'objet"
  press Escape
  e2e_wait_exit 0
}

e2e_init view "$@"
e2e_scenario scenario_view 25 xterm
e2e_scenario scenario_view 43 xterm
e2e_scenario scenario_view 50 linux
echo PASS
