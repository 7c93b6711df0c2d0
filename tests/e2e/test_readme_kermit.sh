#!/usr/bin/env bash
# The README's Kermit recipe without a calculator, run as written: the
# command lines between its try-kermit marks, taken from README.md, with
# HOME a folder of this test and `vorlane` the program under test. C-Kermit
# serves ~/hp48-kermit: Alt D lists it, PgUp sends a file there, PgDn with
# a name fetches one, Alt F ends the server and the recipe's line with it.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init readme_kermit "$@"
E2E_ROWS=25 E2E_FAMILY=xterm
command -v kermit >/dev/null || { echo "SKIP: kermit (C-Kermit) is not installed"; exit 0; }

step "the README's commands"
mapfile -t lines < <(sed -n '/<!-- try-kermit:begin -->/,/<!-- try-kermit:end -->/p' "$SRC/README.md" |
  grep -v -e '^[[:space:]]*#' -e '^```' -e '^<!--' -e '^[[:space:]]*$')
[ "${#lines[@]}" = 2 ] || fail "expected two command lines, found ${#lines[@]}: ${lines[*]}"
take_line() { printf '%s\n' "${lines[@]}" | grep -F -- "$1" || fail "no README line with '$1': ${lines[*]}"; }
server_line=$(take_line "kermit -Y") || exit 1
program_line=$(take_line "vorlane --com1") || exit 1

home="$WORK/home" start="$WORK/start" d="$WORK/d"
mkdir -p "$home/hp48-kermit" "$start" "$d" "$WORK/bin"
ln -s "$BIN" "$WORK/bin/vorlane"
e2e_sample_tree "$d/HP"
e2e_ini "$start" 'D:\HP' COM1 9600 Kermit 1024
head -c 3000 /dev/urandom >"$home/hp48-kermit/CALC.BIN"

step "the second terminal's line: C-Kermit's server"
rm -f "$WORK/server.rc"
(cd "$home" && HOME=$home timeout 120 bash -c "$server_line" >"$WORK/server.out" 2>&1
  echo $? >"$WORK/server.rc") &
E2E_PIDS+=($!)
poll test -e "$home/hp48-com1" || fail "no ~/hp48-com1 from: $server_line"
lock_is_kermits() { [ -s "/run/lock/LCK..$(basename "$(readlink -f "$home/hp48-calc")")" ]; }
[ -w /run/lock ] && { poll lock_is_kermits || fail "C-Kermit did not take its line: $(cat "$WORK/server.out")"; }

step "the program, as the README starts it"
e2e_launch_readme "$start" "$home" "$d" "$program_line"
wait_for "Transfert : COM1 9600 Kermit"

step "Alt D: the server's files"
press M-d
wait_for "CALC.BIN"
wait_for " Une touche pour continuer ..."
press Space
wait_at 32 12 " HP Vorlane 1.0"

step "PgUp: a marked file to the server"
press J Enter
wait_at 28 4 " Chemin D:\\HP\\JEUX"
press Down Down Enter
wait_attr 3 4 74
press PgUp
wait_for "-> Transfert complet !"
wait_for " Une touche pour continuer ..."
press Space
wait_at 32 12 " HP Vorlane 1.0"
cmp "$home/hp48-kermit/RISK.OBJ" "$d/HP/JEUX/Risk.obj" || fail "RISK.OBJ as the server took it: $(ls -l "$home/hp48-kermit")"

step "PgDn with a name: the server's file fetched"
press BSpace PgDn
wait_for "Entrer le nom du fichier : "
type_text CALC.BIN
press Enter
wait_for "Batch transfert complet !"
wait_for " Une touche pour continuer ..."
press Space
wait_at 32 12 " HP Vorlane 1.0"
got=$(find "$d/HP/JEUX" -maxdepth 1 -iname CALC.BIN | head -1)
[ -n "$got" ] || fail "CALC.BIN not received: $(ls "$d/HP/JEUX")"
cmp "$got" "$home/hp48-kermit/CALC.BIN" || fail "CALC.BIN received differs"

step "Alt F ends the server, and the README's line with it"
press M-f
wait_for " Une touche pour continuer ..."
press Space
poll file_filled "$WORK/server.rc" || fail "the server's line did not end: $(tail -5 "$WORK/server.out")"
[ "$(cat "$WORK/server.rc")" = 0 ] || fail "the server's line ended with $(cat "$WORK/server.rc"): $(tail -5 "$WORK/server.out")"

press Escape
e2e_wait_exit 0
echo "PASS"
