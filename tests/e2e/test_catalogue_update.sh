#!/usr/bin/env bash
# Alt M with the real program in a tmux terminal of 80 x 25 over the sample
# tree: the tree with its counts and the total on the screen, O creates
# RU_Zedov, O lists no missing file, the key that ends the final wait is the
# main loop's; then RU_Zedov holds one record per HP48 file in scan order.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init update "$@"
E2E_ROWS=25 E2E_FAMILY=xterm

mkdir -p "$WORK/start"
e2e_sample_tree "$WORK/hp"
e2e_ini "$WORK/start" "$WORK/hp" COM1 9600 Xmodem 1024 25

step "Alt M: the tree and the total"
e2e_start "$WORK/start"
press M-m
wait_for "Mise à jour de la Bible HP ? (O/N)"
wait_for "├──JEUX                   2        1 Ko"
wait_for "├──MATH                   2        2 Ko"
wait_for "└──UTIL                   5        2 Ko"
wait_for " Total des fichiers :     9        5 Ko"
[ -e "$WORK/start/LISTE_HP.\$\$\$" ] || fail "no scan list while the question waits"

step "O, then O"
press O
wait_for "Chercher les fichiers MANQUANTS ? (O/N)"
wait_for "-> Ajout de 9 fichiers"
press O
wait_for "-> 9 fichiers dans la Bible."
[ -e "$WORK/start/LISTE_HP.\$\$\$" ] && fail "the scan list is still there"

step "the key ending the final wait is the main loop's next command: Esc ends"
press Escape
e2e_wait_exit 0

step "RU_Zedov"
bible=$(find "$WORK/start" -maxdepth 1 -iname 'ru_zedov' -printf '%f\n')
[ -n "$bible" ] || fail "no RU_Zedov in $(ls "$WORK/start")"
size=$(stat -c %s "$WORK/start/$bible")
[ "$size" = $((9 * 244)) ] || fail "RU_Zedov has $size bytes"
names=$(bible records "$WORK/start/$bible" | awk -F'|' '{ print $2 "/" $1 "/" $5 }')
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
