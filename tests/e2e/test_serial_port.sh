#!/usr/bin/env bash
# The serial device as a user names and finds it: --com1 wins over
# VORLANE_COM1; a port that does not open says why in the work area under
# the panel of code 9, and again on standard error at exit; a line C-Kermit
# holds (its UUCP lock file) is refused with C-Kermit named, a stale lock is
# taken over, and the program's own lock, which C-Kermit honours, lasts
# while the port is open and goes on every way out, a signal included.
# Arguments: the program, the source folder.
source "$(dirname "$0")/lib.sh"
e2e_init serial_port "$@"
E2E_ROWS=25 E2E_FAMILY=xterm
command -v kermit >/dev/null || { echo "SKIP: kermit (C-Kermit) is not installed"; exit 0; }
[ -w /run/lock ] || { echo "SKIP: /run/lock cannot be written here"; exit 0; }

start="$WORK/start" d="$WORK/d"
mkdir -p "$d/HP"
e2e_ini "$start" 'D:\HP' COM1 9600 Kermit 1024

# run ARGS...: the program with these arguments, VORLANE_COM1 naming a
# device that does not exist (the option must win over it).
run() { e2e_start "$start" "VORLANE_DRIVE_D=$d" VORLANE_COM1=/nonexistent/ttyS9 -- "$@"; }
# The work area's text as one line: its rows joined, blanks squeezed (a
# sentence may wrap).
work_text() {
  local rows y
  mapfile -t rows < <(screen)
  for ((y = 11; y <= E2E_ROWS - 2; y++)); do printf '%s ' "${rows[$((y - 1))]:27:51}"; done | tr -s ' '
}
work_has() { work_text | grep -qF -- "$1"; }
wait_work() { poll work_has "$1" || fail "the work area never said: $1"; }
# The lock file of a device, as C-Kermit names it.
lock_of() { echo "/run/lock/LCK..$(basename "$(readlink -f "$1")")"; }

step "--com1 names a device that is not there: the reason under the panel"
run --com1 "$WORK/ttyUSB0"
press PgDn
wait_for " PORT COM non ouvrable"
press Space
wait_gone " PORT COM non ouvrable"
wait_work "COM1 : $WORK/ttyUSB0 n'existe pas."
wait_work "Branchez le câble"

step "ended by SIGTERM: standard error still says why"
kill -TERM "$(cat "$WORK/pid")"
e2e_wait_exit 143
grep -qF "vorlane : COM1 : $WORK/ttyUSB0 n'existe pas." "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"

E2E_PTY="$WORK/pty"
e2e_ptypair "$E2E_PTY"
line=$E2E_PTY/a lock=$(lock_of "$E2E_PTY/a")
rm -f "$lock"  # a pseudo-terminal's number is used again and again

step "a device of the group dialout, the user not in it: how to join it"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && getent group dialout >/dev/null; then
  dev=$(readlink -f "$line")
  chgrp dialout "$dev" && chmod 660 "$dev"
  chmod 755 "$WORK" "$start" "$d" "$d/HP" && chmod 644 "$start/HP48.INI"
  E2E_RUN_AS="setpriv --reuid=65534 --regid=65534 --clear-groups" run "--com1=$line"
  press PgDn
  wait_for " PORT COM non ouvrable"
  press Space
  wait_work "COM1 : accès refusé à $line (groupe dialout)."
  wait_work "sudo usermod -aG dialout \$USER"
  press Escape
  e2e_wait_exit 0
  grep -qF "accès refusé à $line (groupe dialout)" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"
else
  echo "(not root, or no setpriv or dialout group: not tried)"
fi

step "C-Kermit holds the line: refused, C-Kermit named"
# Its own pause bounds it (and the cleanup kills it).
kermit -Y -B -C "set line $line, set carrier-watch off, pause 100, exit" </dev/null >"$WORK/kermit.log" 2>&1 &
kermit_pid=$!
E2E_PIDS+=("$kermit_pid")
poll file_filled "$lock" || fail "C-Kermit left no lock $lock: $(cat "$WORK/kermit.log")"
holder=$(tr -d ' \n' <"$lock")
[ "$holder" = "$kermit_pid" ] || fail "the lock holds $holder, C-Kermit is $kermit_pid"
run "--com1=$line"
press PgDn
wait_for " PORT COM non ouvrable"
press Space
wait_work "est occupé par kermit (pid $kermit_pid)"
wait_work "(verrou $lock)"
[ "$(tr -d ' \n' <"$lock")" = "$kermit_pid" ] || fail "C-Kermit's lock was touched: $(cat "$lock")"
press Escape
e2e_wait_exit 0
grep -qF "est occupé par kermit (pid $kermit_pid)" "$WORK/stderr" || fail "stderr: $(cat "$WORK/stderr")"

step "C-Kermit killed, its lock left behind: taken over while the port is open"
kill -KILL "$kermit_pid"
wait "$kermit_pid" 2>/dev/null || true
[ -e "$lock" ] || fail "SIGKILL should have left C-Kermit's lock"
run "--com1=$line"
press PgDn
wait_for "Entrer le nom du fichier"
press Enter  # no name: waits for the calculator to send
poll test "$(tr -d ' \n' <"$lock" 2>/dev/null)" = "$(cat "$WORK/pid")" ||
  fail "the program's lock is not in $lock: $(cat "$lock" 2>/dev/null)"
[ "$(wc -c <"$lock")" = 11 ] || fail "the lock is not ten characters and a newline: $(od -c "$lock")"

step "C-Kermit honours the program's lock"
timeout 20 kermit -Y -B -C "set line $line, exit" </dev/null >"$WORK/kermit2.log" 2>&1 || true
grep -q "Locked by process $(cat "$WORK/pid")" "$WORK/kermit2.log" ||
  fail "C-Kermit opened the line the program holds: $(cat "$WORK/kermit2.log")"

step "Esc ends the wait and the transfer: the lock goes with the port"
press Escape
poll not test -e "$lock" || fail "the lock outlived the transfer: $(cat "$lock")"
press Space
press Escape
e2e_wait_exit 0

step "SIGTERM in the middle of a transfer: the lock goes too"
run "--com1=$line"
press PgDn
wait_for "Entrer le nom du fichier"
press Enter
poll test -e "$lock" || fail "no lock while the port is open"
kill -TERM "$(cat "$WORK/pid")"
e2e_wait_exit 143
[ ! -e "$lock" ] || fail "the lock outlived SIGTERM: $(cat "$lock")"

echo "PASS"
