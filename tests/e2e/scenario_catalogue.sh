# shellcheck shell=bash
# The catalogue from nothing to every command: Alt M over the sample tree
# (the tree, O, RU_Zedov in scan order), a second update, Alt R (the form,
# browsing, the key help), editing the author and saving, an edit dropped,
# searches, the sort by name, the listing, deleting a record, Esc to the main
# screen, Alt S page by page and the key after it.
# Sourced after lib.sh; runs at E2E_ROWS lines in the E2E_FAMILY terminal.

# The work area: interior column c is screen column 27 + c; form row r is
# screen row 10 + r, one row higher on 25 lines (the compact layout).
wa_col() { echo $((27 + $1)); }
form_row() { echo $((10 + $1 - (E2E_ROWS == 25 ? 1 : 0))); }

# form_at C R TEXT: waits until form column C, row R reads TEXT.
form_at() { wait_at "$(wa_col "$1")" "$(form_row "$2")" "$3"; }
form_attr() { expect_attr "$(wa_col "$1")" "$(form_row "$2")" "$3"; }

# A row of the screen whose text from column x begins with TEXT.
line_at() {
  local y
  for ((y = 1; y <= E2E_ROWS; y++)); do
    [ "$(text_at "$1" "$y" "${#2}")" = "$2" ] && return 0
  done
  return 1
}
wait_line_at() { poll line_at "$1" "$2" || fail "no row reads '$2' from column $1"; }

# The shown record: its counter, name and catalogue.
shown_record() {
  form_at 41 6 "$1"
  form_at 11 2 "$2"
  [ -z "${3:-}" ] || form_at 38 2 "$3"
}

scenario_catalogue() {
  local L=$E2E_ROWS rung
  local start="$WORK/start" d="$WORK/d"
  mkdir -p "$start" "$d"
  e2e_sample_tree "$d/HP"
  # Known dates: the form, the listing and the calendar show them.
  touch -d "1994-07-14 11:16" "$d"/HP/JEUX/*
  touch -d "2001-03-05 10:00" "$d"/HP/MATH/*
  touch -d "1999-12-31 12:00" "$d"/HP/UTIL/*
  e2e_ini "$start" 'D:\HP'
  local bible="$start/RU_Zedov"

  step "Alt M: the tree and the total"
  e2e_start "$start" VORLANE_DRIVE_D="$d"
  press M-m
  wait_for "Mise à jour de la Bible HP ? (O/N)"
  # On 25 lines the top of the banner has scrolled out of the work area.
  [ "$L" = 25 ] || wait_line_at 36 "║ ░▒▓ RU Zedov ▓▒░ ║█"
  wait_line_at 36 "║  ->  Analyse D:  ║█"
  wait_line_at 28 "HP                        0        0 Ko"
  wait_line_at 28 "├──JEUX                   2        1 Ko"
  wait_line_at 28 "├──MATH                   2        2 Ko"
  wait_line_at 28 "└──UTIL                   5        2 Ko"
  wait_line_at 28 " Total des fichiers :     9        5 Ko"
  wait_line_at 28 "  Mise à jour de la Bible HP ? (O/N)"
  [ -e "$start/LISTE_HP.\$\$\$" ] || fail "no scan list LISTE_HP.\$\$\$ while the question waits"
  capture_screen catalogue-update
  press x
  # shellcheck disable=SC2016 # expanded by eval at each try, not here
  poll eval '[ "$(screen | grep -c "Mise à jour de la Bible HP ? (O/N)")" = 2 ]' ||
    fail "a key other than O, N or Esc did not ask again"

  step "O: RU_Zedov created, one record per HP48 file in scan order"
  press O
  wait_line_at 28 "  -> MAJ de la Bible HP ..."
  wait_line_at 28 "  -> Création de la BIBLE."
  wait_line_at 28 "  -> Ajout de 9 fichiers"
  wait_line_at 28 "  Chercher les fichiers MANQUANTS ? (O/N)"
  press Escape
  # shellcheck disable=SC2016 # expanded by eval at each try, not here
  poll eval '[ "$(screen | grep -c "Chercher les fichiers MANQUANTS ? (O/N)")" = 2 ]' ||
    fail "Esc at the second question was not ignored"
  press o
  wait_line_at 28 "  -> Fichiers non retrouvés sur DISQUE :"
  wait_line_at 28 "  -> 9 fichiers dans la Bible."
  [ -e "$start/LISTE_HP.\$\$\$" ] && fail "LISTE_HP.\$\$\$ is still there"
  [ -e "$bible" ] || fail "no RU_Zedov in the start folder: $(ls "$start")"
  [ "$(stat -c %s "$bible")" = $((9 * 244)) ] || fail "RU_Zedov has $(stat -c %s "$bible") bytes, not 9 x 244"
  local want_scan="RISK.OBJ|JEUX|||NEW|BIN|1038
SUMR.OBJ|JEUX|||NEW|BIN|18
LISSA.OBJ|MATH|||NEW|BIN|875
MATH.OBJ|MATH|||NEW|BIN|1646
ENC1.G48|UTIL|||NEW|ASC|273
ENC2.G48|UTIL|||NEW|ASC|66
ROUND|UTIL|||NEW|ASC|555
TEA48.LIB|UTIL|||LIB|BIN|772
TEA49.LIB|UTIL|||LIB|BIN|772"
  [ "$(bible records "$bible")" = "$want_scan" ] || fail "RU_Zedov records:
$(bible records "$bible")"
  bible layout "$bible" || fail "RU_Zedov records not laid out at full width"
  # The key ending the wait is the main loop's: Right does nothing there.
  press Right
  wait_at 28 3 "    9 fichiers dans la Bible"
  wait_at 32 12 " HP Vorlane 1.0"

  step "Alt M again: nothing added"
  cp "$bible" "$WORK/bible.1"
  press M-m
  wait_line_at 28 "  Mise à jour de la Bible HP ? (O/N)"
  press O
  wait_line_at 28 "  -> Nb de fichiers ds la Bible : 9"
  wait_line_at 28 "  -> Ajout de 0 fichiers"
  press N
  wait_line_at 28 "  -> 9 fichiers dans la Bible."
  cmp -s "$bible" "$WORK/bible.1" || fail "a second update changed RU_Zedov"
  press Right
  wait_at 32 12 " HP Vorlane 1.0"

  step "Alt R: the form of record 1"
  press M-r
  shown_record "0001/0009" "RISK.OBJ    " "JEUX    "
  form_at 2 2 " Nom   "
  form_at 25 2 " Catalogue "
  form_at 2 4 " Auteur "
  form_at 13 4 "        "
  form_at 22 4 "    1038 octets"
  form_at 42 4 "14/07/94"
  form_at 2 6 " Note "
  form_at 10 6 "   (AB/B/TB/E!)"
  form_at 26 6 " ID "
  form_at 32 6 "NEW"
  form_at 36 6 "BIN"
  form_attr 11 2 70
  form_attr 38 2 2F
  form_attr 22 4 2E
  form_attr 41 6 4E
  form_attr 3 2 4E
  form_at 2 13 " Editer "
  form_at 12 13 " Supprimer "
  form_at 25 13 " Rechercher "
  form_at 39 13 " Trier "
  form_at 48 13 "..."
  form_attr 3 13 4F
  form_attr 4 13 4E
  form_attr 26 13 4F
  if [ "$L" = 25 ]; then
    capture_screen editor-form
    press F1
    wait_at 46 11 "Pour se déplacer"
    expect_at 29 11 " ←→,↕,HOME,FIN "
    expect_at 34 13 "Modifier le formulaire"
    expect_at 34 23 "Envoyer le fichier sélectionné via RS232"
    expect_at 29 23 "Pg↑"
    capture_screen editor-keys
    press Up
    sleep 0.3
    expect_at 46 11 "Pour se déplacer"
    press F1
    wait_gone "Pour se déplacer"
  else
    wait_at 28 25 "═══════════════════════════════════════════════════"
    expect_at 46 27 "Pour se déplacer"
    expect_at 29 27 " ←→,↕,HOME,FIN "
    expect_at 34 29 "Modifier le formulaire"
    expect_at 34 33 "Rechercher des données dans la BIBLE HP"
    expect_at 34 35 "Trier la bible suivant un critère"
    expect_at 29 39 "Pg↑"
    expect_at 34 39 "Envoyer le fichier sélectionné via RS232"
    capture_screen editor-form
  fi
  shown_record "0001/0009" "RISK.OBJ    "

  step "browsing: Up, End, Down, Home, and the ends"
  press Down
  sleep 0.2
  shown_record "0001/0009" "RISK.OBJ    "
  press Up
  shown_record "0002/0009" "SUMR.OBJ    " "JEUX    "
  form_at 22 4 "      18 octets"
  press End
  shown_record "0009/0009" "TEA49.LIB   " "UTIL    "
  form_at 32 6 "LIB"
  form_at 42 4 "31/12/99"
  press Up
  sleep 0.2
  shown_record "0009/0009" "TEA49.LIB   "
  press Down
  shown_record "0008/0009" "TEA48.LIB   "
  press Home
  shown_record "0001/0009" "RISK.OBJ    "

  step "E: the author edited and saved"
  press Up
  shown_record "0002/0009" "SUMR.OBJ    "
  cp "$bible" "$WORK/bible.2"
  press e
  form_at 2 13 " Editer "
  wait_attr "$(wa_col 3)" "$(form_row 13)" CF
  press Down Down
  type_text ZEDOV
  form_at 13 4 "ZEDOV   "
  press Escape
  form_at 6 13 " ◄─┘ Sauver "
  form_at 30 13 " <ESC> Annuler "
  form_attr 7 13 4F
  form_attr 31 13 4F
  press Enter
  form_at 2 13 " Editer "
  form_at 13 4 "ZEDOV   "
  python3 - "$WORK/bible.2" "$bible" <<'PY' || fail "the saved record is not the old one with the new author"
import sys
old, new = (open(p, "rb").read() for p in sys.argv[1:])
r = 244
want = old[:r + 22] + bytes([8]) + b"ZEDOV\0\0\0" + old[r + 31:]
if new != want:
    diff = [i for i in range(max(len(old), len(new))) if old[i:i+1] != new[i:i+1]]
    print("bytes changed:", diff[:40], new[r:2 * r].hex())
    sys.exit(1)
PY

  step "E, a refused key, Esc; E, typing, Esc: nothing written, the stored values shown again"
  cp "$bible" "$WORK/bible.3"
  # Left at the start of the field is refused with a beep.
  press E
  form_at 2 13 " Editer "
  rung=$(bells)
  press Left
  expect_bells "$rung" 1
  press Escape
  form_at 30 13 " <ESC> Annuler "
  press Escape
  form_at 2 13 " Editer "
  press E
  form_at 2 13 " Editer "
  type_text XX
  form_at 11 2 "XX          "
  press Escape
  form_at 30 13 " <ESC> Annuler "
  press Escape
  form_at 11 2 "SUMR.OBJ    "
  form_at 2 13 " Editer "
  cmp -s "$bible" "$WORK/bible.3" || fail "Esc after editing changed RU_Zedov"

  step "R: a search on the name, in small letters"
  press r
  form_at 6 13 " <ESC> FIN DE SAISIE "
  form_at 22 4 "       0 octets"
  form_at 42 4 "00/00/80"
  form_at 41 6 "0002/0009"
  type_text obj
  form_at 11 2 "obj"
  capture_screen search-form
  press Escape
  form_at 6 13 " ◄─┘ RECHERCHER "
  form_at 30 13 " <ESC> Annuler "
  press Enter
  shown_record "0001/0004" "RISK.OBJ    "
  form_at 2 13 " <HOME,↑,↓,FIN> "
  form_at 20 13 " <Pg↑> ENVOYER "
  form_at 37 13 " <S> EFFACER "
  form_attr 21 13 4F
  capture_screen search-result
  press Up
  shown_record "0002/0004" "SUMR.OBJ    "
  press End
  shown_record "0004/0004" "MATH.OBJ    " "MATH    "
  press Down
  shown_record "0003/0004" "LISSA.OBJ   "
  press Escape
  shown_record "0003/0009" "LISSA.OBJ   "
  form_at 2 13 " Editer "

  step "I, space bar: the listing of the search result"
  press I
  form_at 14 13 " <  > LA RECHERCHE "
  press Space
  form_at 14 14 " fichier n°0004 = "
  form_at 32 14 "MATH.OBJ    "
  bible listing "$bible" >"$WORK/all.want"
  head -c $((4 * 79)) "$WORK/all.want" >"$WORK/hits.want"
  cmp -s "$start/HP_LISTE.PRN" "$WORK/hits.want" ||
    fail "HP_LISTE.PRN of the search differs:
$(diff <(cat -A "$start/HP_LISTE.PRN") <(cat -A "$WORK/hits.want") | head -20)"
  press Right
  shown_record "0003/0009" "LISSA.OBJ   "

  step "R: a search on the author finds the edited record"
  press R
  form_at 6 13 " <ESC> FIN DE SAISIE "
  press Down Down
  type_text ZEDOV
  press Escape
  form_at 6 13 " ◄─┘ RECHERCHER "
  press Enter
  shown_record "0001/0001" "SUMR.OBJ    "
  form_at 13 4 "ZEDOV   "
  press Escape
  shown_record "0002/0009" "SUMR.OBJ    "

  step "R: a search that finds nothing"
  press R
  form_at 6 13 " <ESC> FIN DE SAISIE "
  type_text zzz
  press Escape
  form_at 6 13 " ◄─┘ RECHERCHER "
  press Enter
  form_at 18 13 "! RIEN TROUVE !"
  form_attr 19 13 4F
  shown_record "0001/0009" "RISK.OBJ    "

  step "T: the sort menu, N, Enter: sorted by name"
  press T
  wait_at 31 12 "-> Choisissez l'ordre des Champs :"
  expect_at 31 14 " <0> Nom "
  expect_at 47 14 " <0> Catalogue "
  expect_at 31 16 " <0> Auteur "
  expect_at 47 16 " <0> Taille "
  expect_at 64 16 " <0> Date "
  expect_at 31 18 " <0> Note "
  expect_at 47 18 " <0> Id "
  expect_at 64 18 " <0> Etat "
  expect_attr 36 14 4F
  expect_attr 32 14 4E
  local menu_row=$((10 + 13 - (L == 25 ? 1 : 0)))
  expect_at 33 "$menu_row" " ◄─┘ TRIER "
  expect_at 57 "$menu_row" " <ESC> Annuler "
  press n
  wait_at 31 14 " <1> Nom "
  capture_screen sort-menu
  rung=$(bells)
  press Enter
  wait_for "Patientez : TRI en cours ..."
  expect_at 31 "$(form_row 2)" "Patientez : TRI en cours ..."
  expect_at 31 $((10 + L - 12)) "(ESC) pour ABANDONNER."
  local map_row=$((L == 25 ? 12 : 14)) map
  map=$(text_at 29 "$map_row" 10)
  [[ "$map" =~ ^[░▒▓█]{9}\ $ ]] || fail "the sort map row reads '$map'"
  capture_screen sort-done
  expect_bells "$rung" 1
  local want_sorted="ENC1.G48
ENC2.G48
LISSA.OBJ
MATH.OBJ
RISK.OBJ
ROUND
SUMR.OBJ
TEA48.LIB
TEA49.LIB"
  [ "$(bible records "$bible" | cut -d'|' -f1)" = "$want_sorted" ] ||
    fail "RU_Zedov after the sort: $(bible records "$bible" | cut -d'|' -f1 | tr '\n' ' ')"
  [ "$(bible records "$bible" | sort)" = "$(printf '%s\n' "$want_scan" | sed 's/^SUMR.OBJ|JEUX||/SUMR.OBJ|JEUX|ZEDOV|/' | sort)" ] ||
    fail "the sort lost or changed records"
  # The key that ends the wait is the browser's: Home shows record 1.
  press Home
  shown_record "0001/0009" "ENC1.G48    " "UTIL    "
  press Up
  shown_record "0002/0009" "ENC2.G48    "
  press End
  shown_record "0009/0009" "TEA49.LIB   "

  step "I: the listing of all records, HP_LISTE.PRN"
  press i
  form_at 2 13 " ◄─┘ TOUT "
  form_at 14 13 " <  > LA RECHERCHE "
  form_at 35 13 " <ESC> Annuler "
  form_attr 3 13 4F
  press Enter
  form_at 2 13 "IMPRESSION : Création du fichier HP_LISTE.PRN..."
  form_at 14 14 " fichier n°0009 = "
  form_at 32 14 "TEA49.LIB   "
  form_attr 2 13 4F
  wait_file "$start/HP_LISTE.PRN"
  bible listing "$bible" >"$WORK/liste.want"
  cmp -s "$start/HP_LISTE.PRN" "$WORK/liste.want" ||
    fail "HP_LISTE.PRN differs from the records:
$(diff <(cat -A "$start/HP_LISTE.PRN") <(cat -A "$WORK/liste.want") | head -20)"
  grep -q "^SUMR.OBJ........JEUX                 ZEDOV              BIN  00018 14/07/94  "$'\r'"\$" \
    "$start/HP_LISTE.PRN" || fail "no listing line for SUMR.OBJ by ZEDOV"
  press Right
  form_at 2 13 " Editer "
  shown_record "0009/0009" "TEA49.LIB   "

  step "S: the last record deleted, the browser on the new last one"
  bible records "$bible" >"$WORK/records.all"
  sed -n 1,8p "$WORK/records.all" >"$WORK/records.want"
  press s
  form_at 6 13 " ◄─┘ Supprimer "
  form_at 30 13 " <ESC> Annuler "
  press Enter
  shown_record "0008/0008" "TEA48.LIB   "
  [ "$(stat -c %s "$bible")" = $((8 * 244)) ] || fail "RU_Zedov has $(stat -c %s "$bible") bytes after a deletion"
  [ "$(bible records "$bible")" = "$(cat "$WORK/records.want")" ] || fail "the deletion removed another record"
  [ -e "$start/RU_Zedov.\$\$\$" ] && fail "RU_Zedov.\$\$\$ left behind"

  step "Esc: back to the main screen, the catalogue line rewritten"
  press Escape
  wait_at 28 3 "    8 fichiers dans la Bible"
  wait_at 32 12 " HP Vorlane 1.0"
  press Right

  step "Alt M after a file moved: appended again, its old record listed missing"
  # SUMR.OBJ moves from JEUX to MATH; TEA49.LIB, whose record was deleted,
  # comes back as well. After the sort SUMR.OBJ is record 7.
  mv "$d/HP/JEUX/Sumr.obj" "$d/HP/MATH/Sumr.obj"
  cp "$bible" "$WORK/bible.4"
  press M-m
  wait_line_at 28 "├──JEUX                   1        1 Ko"
  wait_line_at 28 "├──MATH                   3        2 Ko"
  press O
  wait_line_at 28 "  -> Nb de fichiers ds la Bible : 8"
  wait_line_at 28 "  -> Ajout de 2 fichiers"
  press O
  wait_line_at 28 "  -> Fichiers non retrouvés sur DISQUE :"
  wait_line_at 28 "     fiche n°   7 = SUMR.OBJ     ds JEUX    "
  wait_line_at 28 "  -> 10 fichiers dans la Bible."
  capture_screen catalogue-missing
  [ "$(stat -c %s "$bible")" = $((10 * 244)) ] || fail "RU_Zedov has $(stat -c %s "$bible") bytes, not 10 x 244"
  cmp -s -n $((8 * 244)) "$bible" "$WORK/bible.4" || fail "the update changed records it held"
  bible records "$bible" >"$WORK/records.all"
  [ "$(sed -n 9,10p "$WORK/records.all")" = "SUMR.OBJ|MATH|||NEW|BIN|18
TEA49.LIB|UTIL|||LIB|BIN|772" ] || fail "records appended: $(sed -n 9,10p "$WORK/records.all")"
  press Right
  wait_at 28 3 "   10 fichiers dans la Bible"

  step "Alt S: the report page by page, HP_STAT.PRN"
  rm -f "$start/HP_STAT.PRN"
  press M-s
  wait_file "$start/HP_STAT.PRN"
  wait_at 36 15 "║  -> STATISTIQUES ║█"
  capture_screen statistics
  local stat="$start/HP_STAT.PRN"
  grep -q "^   1\. ZEDOV    avec  1 objets(    18c)"$'\r'"\$" "$stat" || fail "HP_STAT.PRN has no ranking line for ZEDOV"
  grep -q "^      Nombre de librairies :    2  soit 20\.0 %"$'\r'"\$" "$stat" || fail "HP_STAT.PRN: library count"
  grep -q "^  0   0   2   0   0   0   3   0   0   0   0   5 "$'\r'"\$" "$stat" || fail "HP_STAT.PRN: calendar counts"
  [ "$(tail -c 2 "$stat" | od -An -c | tr -d ' ')" != '\r\n' ] || fail "HP_STAT.PRN ends with CR LF"
  [ "$(head -c 2 "$stat" | od -An -tx1 | tr -d ' ')" = 0d0a ] || fail "HP_STAT.PRN does not begin with an empty line"
  local H=$((L - 12)) page=() pages=0 y ok
  while IFS= read -r line; do
    if [ "$line" = $'\f' ]; then
      pages=$((pages + 1))
      ok=0
      for _ in $(seq $((E2E_WAIT * 10))); do
        ok=1
        for ((y = 0; y < H; y++)); do
          local got
          got=$(text_at 28 $((11 + y)) 51)
          got=${got%"${got##*[! ]}"}
          [ "$got" = "${page[$y]}" ] || { ok=0; break; }
        done
        [ "$ok" = 1 ] && break
        sleep 0.1
      done
      [ "$ok" = 1 ] || fail "page $pages of the report: row $((11 + y)) reads '$got', expected '${page[$y]}'"
      page=()
      press Space
    else
      page+=("$line")
    fi
  done < <(bible pages "$stat" "$H")
  [ "$pages" -ge $((L == 25 ? 3 : 1)) ] || fail "the report took $pages pages"
  wait_at 32 12 " HP Vorlane 1.0"
  # The key after the report is the main loop's next command: Esc ends.
  press Escape
  e2e_wait_exit 0
}
