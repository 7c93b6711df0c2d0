#!/usr/bin/env bash
# The real program with its start folder on a full disk (a tmpfs of 64 KB,
# filled up; skipped where mounting is not permitted: the unit tests cover
# the same failures with the DOS layer's write limit). A deletion and a sort
# show code 11 and leave RU_Zedov as it was; the scan list shows code 11 and
# the update can be declined; the statistics report and the settings file,
# whose write failures the program does not go on after, end it with a
# fatal error (exit code 2, one line on standard error, the terminal put
# back) and leave HP48.INI and RU_Zedov whole.
# Arguments: the program, the source folder.
src=$(realpath "$2")
source "$src/tests/support/fault_e2e.sh"
fault_init disk "$@"

cp -r "$SRC/tests/fixtures/hp48" "$WORK/hp"
chmod -R u+w "$WORK/hp"
start_dir="$WORK/s"
mount_tmpfs "$start_dir" 64k || { echo "SKIP: tmpfs cannot be mounted here"; exit 0; }
ini "$start_dir" "$WORK/hp"
seq 16 -1 1 | awk '{ printf "F%02d.ASC|JEUX|AUTEUR|TB|NEW|ASC|%d|commentaire\n", $1, 100 * $1 }' |
  bible write "$start_dir/RU_Zedov"
cp "$start_dir/RU_Zedov" "$WORK/bible.before"
cp "$start_dir/HP48.INI" "$WORK/ini.before"
dd if=/dev/zero of="$start_dir/filler" bs=4096 2>/dev/null || true
dd if=/dev/zero of="$start_dir/filler" bs=1 oflag=append conv=notrunc 2>/dev/null || true
[ "$(df --output=avail -B1 "$start_dir" | tail -1 | tr -d ' ')" = 0 ] || fail "the tmpfs is not full"

files_whole() {
  cmp -s "$start_dir/RU_Zedov" "$WORK/bible.before" || fail "RU_Zedov changed"
  cmp -s "$start_dir/HP48.INI" "$WORK/ini.before" || fail "HP48.INI changed: $(cat -v "$start_dir/HP48.INI")"
  [ -e "$start_dir/RU_Zedov.\$\$\$" ] && fail "RU_Zedov.\$\$\$ left behind"
  [ -e "$start_dir/HP48.\$\$\$" ] && fail "HP48.\$\$\$ left behind"
  return 0
}

step "deleting a record on a full disk: code 11"
start "$start_dir"
press M-r
wait_for "0001/0016"
press s Enter
wait_for " Plus de  PLACE DISQUE"
files_whole
press Space
wait_gone " Plus de  PLACE DISQUE"
wait_gone "0001/0016"
press Space  # the key the main loop waits for after the editor

step "sorting on a full disk: code 11"
press M-r
wait_for "0001/0016"
press t n Enter
wait_for " Plus de  PLACE DISQUE"
press Space
wait_gone " Plus de  PLACE DISQUE"
press Space Escape Space
files_whole

step "the scan list on a full disk: code 11 once, and the update ends"
press M-m
wait_for " Plus de  PLACE DISQUE"
press Space
wait_gone " Plus de  PLACE DISQUE"
# The scan stopped at its first lost entry: no second panel, no question.
sleep 1
has_text " Plus de  PLACE DISQUE" && fail "a second code 11 panel"
has_text "Mise à jour de la Bible HP ? (O/N)" && fail "the update went on after the full disk"
[ -e "$start_dir/LISTE_HP.\$\$\$" ] && fail "LISTE_HP.\$\$\$ left behind"
files_whole

step "saving the settings on a full disk: a fatal error, HP48.INI whole"
press M-c
wait_for "Configuration"
press 0 Enter
e2e_wait_exit 2
grep -q "erreur fatale 39" "$WORK/stderr" || fail "no fatal error line: $(cat "$WORK/stderr")"
files_whole

step "the statistics report on a full disk: a fatal error"
start "$start_dir"
press M-s
e2e_wait_exit 2
grep -q "erreur fatale 39" "$WORK/stderr" || fail "no fatal error line: $(cat "$WORK/stderr")"
files_whole
echo PASS
