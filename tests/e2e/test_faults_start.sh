#!/usr/bin/env bash
# The real program started in a folder it cannot write to, with COM1 on a
# device that does not exist. Start-up works and shows the catalogue; Alt C
# Enter shows code 11; Alt M and Alt S show the write protection (code 0);
# PgDn and PgUp show code 9 and the list goes on; nothing is written and
# Esc ends with exit code 0 and the terminal as it was.
# The folder is a tmpfs remounted read-only where mounting is permitted
# (root in CI: even root cannot write then); otherwise its modes are 555,
# and a root that cannot mount runs the program as nobody.
# Arguments: the program, the source folder.
src=$(realpath "$2")
source "$src/tests/support/fault_e2e.sh"
fault_init start "$@"

cp -r "$SRC/tests/fixtures/hp48" "$WORK/hp"
chmod -R u+w "$WORK/hp"
chmod -R a+rX "$WORK/hp"

ro="$WORK/ro"
populate() {
  ini "$ro" "$WORK/hp"
  printf '%s\n' 'RISK.OBJ|JEUX|AUTEUR|TB|NEW|BIN|1000' 'SUMR.OBJ|JEUX|AUTEUR|TB|NEW|BIN|1001' \
    'LISSA.OBJ|JEUX|AUTEUR|TB|NEW|BIN|1002' | bible write "$ro/RU_Zedov"
}

step "a read-only start folder"
RUN_AS=""
if mount_tmpfs "$ro" 256k; then
  populate
  mount -o remount,ro "$ro" || fail "cannot remount the tmpfs read-only"
  how="a read-only tmpfs"
else
  mkdir -p "$ro"
  populate
  chmod 444 "$ro"/*
  chmod 555 "$ro"
  how="a folder of mode 555"
  if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null || { echo "SKIP: root, no mount and no setpriv"; exit 0; }
    RUN_AS="setpriv --reuid=65534 --regid=65534 --clear-groups --"
    chmod 777 "$WORK"
    how="$how, run as nobody"
  fi
fi
echo "start folder: $how"
before=$(cd "$ro" && ls -l --time-style=+%s && md5sum ./*)

start "$ro"
wait_for "Transfert : COM1 9600 Xmodem"

step "Alt C Enter: code 11"
press M-c
wait_for "Configuration"
press 0 Enter
wait_for " Plus de  PLACE DISQUE"
press Space
wait_gone " Plus de  PLACE DISQUE"
wait_gone "Configuration"

step "Alt M: code 0"
press M-m
wait_for "Protection ECRITURE !"
press Space
wait_gone "Protection ECRITURE !"

step "Alt S: code 0"
press M-s
wait_for "Protection ECRITURE !"
press Space
wait_gone "Protection ECRITURE !"

step "Alt R: a catalogue that cannot be written is browsed, not edited"
press M-r
wait_for "0001/0003"
press e
wait_for "Protection ECRITURE !"
press Space
wait_gone "Protection ECRITURE !"
wait_for "0001/0003"
press Escape
wait_gone "0001/0003"

step "PgDn with no serial device: code 9, the list goes on"
press PgDn
wait_for " PORT COM non ouvrable"
press Space
wait_gone " PORT COM non ouvrable"
press J Enter
wait_for "RISK"

step "PgUp with a marked file and no serial device: code 9, the list goes on"
press R Enter PgUp
wait_for " PORT COM non ouvrable"
press Space
wait_gone " PORT COM non ouvrable"
press BSpace
press Escape
e2e_wait_exit 0

after=$(cd "$ro" && ls -l --time-style=+%s && md5sum ./*)
[ "$before" = "$after" ] || fail "the start folder changed: $before -> $after"
echo PASS
