#!/usr/bin/env bash
# The README's way of trying transfers without a calculator, run as written:
# the command lines between its try-transfers marks, taken from README.md,
# with HOME a folder of this test and `vorlane` the program under test. The
# rb line takes two files that PgUp sends with YMODEM, the sb line sends them
# back to PgDn; every file is compared byte for byte.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/scenario_transfer.sh"  # last_work_line, work_area, credits_shown
e2e_init readme_transfer "$@"
E2E_ROWS=25 E2E_FAMILY=xterm

step "the README's commands"
mapfile -t lines < <(sed -n '/<!-- try-transfers:begin -->/,/<!-- try-transfers:end -->/p' "$SRC/README.md" |
  grep -v -e '^[[:space:]]*#' -e '^```' -e '^<!--' -e '^[[:space:]]*$')
take_line() { printf '%s\n' "${lines[@]}" | grep -F -- "$1" || fail "no README line with '$1': ${lines[*]}"; }
receive_line=$(take_line "'rb ")
send_line=$(take_line "'sb ")
program_line=$(take_line " vorlane")
[ "${#lines[@]}" = 3 ] || fail "expected three command lines, found ${#lines[@]}: ${lines[*]}"

home="$WORK/home" start="$WORK/start" d="$WORK/d"
mkdir -p "$home" "$start" "$d" "$WORK/bin"
ln -s "$BIN" "$WORK/bin/vorlane"
e2e_sample_tree "$d/HP"
mkdir "$d/HP/IN"
e2e_ini "$start" 'D:\HP' COM1 9600 Ymodem 1024
link="$home/hp48-com1"

# calculator LINE: runs a README line for the calculator's end, as the
# second terminal would, bounded in time.
calculator() {
  rm -f "$WORK/calc.rc"
  (cd "$home" && HOME=$home timeout 120 bash -c "$1" >"$WORK/calc.out" 2>&1; echo $? >"$WORK/calc.rc") &
  E2E_PIDS+=($!)
  poll test -e "$link" || fail "no $link from: $1"
}
calculator_done() {
  poll file_filled "$WORK/calc.rc" || fail "the calculator's end did not stop: $(cat "$WORK/calc.out")"
  [ "$(cat "$WORK/calc.rc")" = 0 ] || fail "the calculator's end failed ($(cat "$WORK/calc.rc")): $(cat "$WORK/calc.out")"
}

# answer_keys: a key at every prompt the program shows at the end of its
# work area, once per prompt (again only once the work area has changed),
# O to the question about a damaged file, until the credits are back.
answer_keys() {
  local end=$((SECONDS + 60)) pressed="" now last
  until credits_shown; do
    [ "$SECONDS" -ge "$end" ] && fail "waited 60s for the end of the transfer"
    last=$(last_work_line)
    now=$(work_area)
    if [ "$now" != "$pressed" ]; then
      case $last in
        "Appuyer sur une touche ..." | " Une touche pour continuer ...") press Space; pressed=$now ;;
        # SUMR.OBJ has two bytes past its object: sent all the same.
        *"L'envoyer quand même (O/N) ?"*) press O; pressed=$now ;;
      esac
    fi
    sleep 0.1
  done
}

step "the program, as the README starts it"
e2e_launch_readme "$start" "$home" "$d" "$program_line"
wait_for "Transfert : COM1 9600 Ymodem"

step "PgUp: RISK.OBJ and SUMR.OBJ to the README's rb line"
calculator "$receive_line"
press J Enter
wait_at 28 4 " Chemin D:\\HP\\JEUX"
press Down Down Enter Enter
wait_attr 3 4 74
press PgUp
answer_keys
calculator_done
for f in RISK.OBJ:Risk.obj SUMR.OBJ:Sumr.obj; do
  cmp "$home/hp48-in/${f%%:*}" "$d/HP/JEUX/${f#*:}" || fail "${f%%:*} as rb took it differs: $(ls -l "$home/hp48-in")"
done

step "PgDn: the two files back from the README's sb line"
press Home Down Enter
wait_at 28 4 " Chemin D:\\HP "
press I Enter
wait_at 28 4 " Chemin D:\\HP\\IN"
calculator "$send_line"
press PgDn
answer_keys
calculator_done
for f in RISK.OBJ:Risk.obj SUMR.OBJ:Sumr.obj; do
  got=$(find "$d/HP/IN" -maxdepth 1 -iname "${f%%:*}")
  [ -n "$got" ] || fail "${f%%:*} not received: $(ls "$d/HP/IN")"
  cmp "$got" "$d/HP/JEUX/${f#*:}" || fail "${f%%:*} received differs"
done

press Escape
e2e_wait_exit 0
echo "PASS"
