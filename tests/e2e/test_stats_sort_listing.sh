#!/usr/bin/env bash
# The statistics report, the sort and the listing with the real program in a
# tmux terminal of 80 x 25, on the catalogue that Alt M makes of the sample
# tree: Alt S shows the report page by page and the key after its last wait
# is the main loop's; in the editor T sorts by name and the browser shows
# the new first record; I writes HP_LISTE.PRN.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init stats "$@"

e2e_sample_tree "$WORK/hp"
e2e_ini "$WORK/start" "$WORK/hp"
e2e_start "$WORK/start"

step "catalogue of the sample tree"
press M-m
wait_for "Mise à jour de la Bible HP ? (O/N)"
press O
wait_for "Chercher les fichiers MANQUANTS ? (O/N)"
press O
wait_for "-> 9 fichiers dans la Bible."
press Space
bible_file=$(find "$WORK/start" -maxdepth 1 -iname 'ru_zedov' -printf '%f\n')

step "Alt S: the report page by page"
press M-s
wait_for "║ ░▒▓ RU Zedov ▓▒░ ║█"
wait_for "CATALOGUE  ???  AB  B  TB  !E!  Nb f Taille"
report=$(find "$WORK/start" -maxdepth 1 -iname 'hp_stat.prn' -printf '%f\n')
[ -n "$report" ] || fail "no HP_STAT.PRN"
tail -c 2 "$WORK/start/$report" | od -An -c | grep -q '\\r  \\n' && fail "HP_STAT.PRN ends with CR LF"
grep -aq "Nombre de librairies :    2  soit 22.2 %" "$WORK/start/$report" || fail "library line: $(grep -a librairies "$WORK/start/$report")"
# Through the pages until the calendar's percentages are on the screen.
for _ in $(seq 10); do
  has_text "JAN FEV MAR" && break
  press Space
  sleep 0.3
done
wait_for "JAN FEV MAR AVR MAI JUI JUI AOU SEP OCT NOV DEC"
# The last wait's key is the next command: Esc ends the program. A page wait
# may still stand before it; a second Esc then ends it.
press Escape
sleep 0.5
[ -s "$WORK/rc" ] || press Escape
e2e_wait_exit 0

step "T sorts by name, the browser shows the new order"
tm kill-session -t main
e2e_start "$WORK/start"
press M-r
wait_for " Nom   "
wait_for "RISK.OBJ"
press t
wait_for "-> Choisissez l'ordre des Champs :"
press n
wait_for "<1> Nom"
press Enter
wait_for "(ESC) pour ABANDONNER."
press Space
wait_for "ENC1.G48"
first=$(bible records "$WORK/start/$bible_file" | sed -n 1p | cut -d'|' -f1)
[ "$first" = "ENC1.G48" ] || fail "first record after the sort: $first"
names=$(bible records "$WORK/start/$bible_file" | cut -d'|' -f1 | tr '\n' ' ')
[ "$names" = "ENC1.G48 ENC2.G48 LISSA.OBJ MATH.OBJ RISK.OBJ ROUND SUMR.OBJ TEA48.LIB TEA49.LIB " ] ||
  fail "order after the sort: $names"

step "I writes the listing of all records"
press i
wait_for "LA RECHERCHE"
press Enter
wait_for "IMPRESSION : Création du fichier HP_LISTE.PRN..."
listing=$(find "$WORK/start" -maxdepth 1 -iname 'hp_liste.prn' -printf '%f\n')
[ -n "$listing" ] || fail "no HP_LISTE.PRN"
bible listing "$WORK/start/$bible_file" >"$WORK/listing.want"
cmp -s "$WORK/start/$listing" "$WORK/listing.want" || fail "HP_LISTE.PRN differs: $(cmp "$WORK/start/$listing" "$WORK/listing.want")"
press Space
wait_for "ENC1.G48"
press Escape
sleep 0.3
press Escape
e2e_wait_exit 0
echo "PASS"
