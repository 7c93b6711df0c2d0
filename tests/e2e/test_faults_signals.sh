#!/usr/bin/env bash
# The real program stopped by SIGTERM and SIGHUP in the middle of a
# transfer, a catalogue update and a sort, and a line that hangs up in the
# middle of a transfer. After a signal the terminal modes and the serial
# line's settings are as they were before the program started, and RU_Zedov
# is whole: a multiple of 244 bytes, the old records unchanged, every other
# record one of the new ones. After a hang-up the program neither spins nor
# ends: it waits for a key, then carries on. A file cut short by either is
# not kept: the good copy it was replacing is as it was, and nothing of the
# program's is left beside it.
# Arguments: the program, the source folder.
src=$(realpath "$2")
source "$src/tests/support/fault_e2e.sh"
fault_init signals "$@"

sig_number() { kill -l "$1"; }

# --- a transfer --------------------------------------------------------------
mkdir -p "$WORK/files"
ini "$WORK/start" "$WORK/files"

# The file received is not kept: RECU.BIN holds its good copy, and no
# temporary of the program is left in the folder.
expect_good_copy() {
  [ "$(cat "$WORK/files/RECU.BIN")" = "the good copy" ] || fail "RECU.BIN is not its good copy: $(stat -c %s "$WORK/files/RECU.BIN") bytes"
  local left
  left=$(find "$WORK/files" -name '.vorlane-*' | head -1)
  [ -z "$left" ] || fail "a temporary was left: $left"
}

receive_until_packet() {
  printf 'the good copy' >"$WORK/files/RECU.BIN"
  peer_start "$1" "$2" 0.05
  serial_before=$(stty -F "$WORK/com1" -g) || fail "stty on the serial line"
  start "$WORK/start" "VORLANE_COM1=$WORK/com1"
  press PgDn
  wait_for "Entrer le nom du fichier :"
  type_text "RECU.BIN"
  press Enter
  wait_for "Appuyer sur une touche ..."
  press Space
}

for sig in TERM HUP; do
  step "SIG$sig during a transfer"
  receive_until_packet stall 5
  wait_peer stalled
  wait_for "Paquet n°6"
  serial_during=$(stty -F "$WORK/com1" -g)
  [ "$serial_during" != "$serial_before" ] || fail "the serial line was never set up"
  kill -"$sig" "$PID"
  e2e_wait_exit $((128 + $(sig_number "$sig")))
  serial_after=$(stty -F "$WORK/com1" -g)
  [ "$serial_after" = "$serial_before" ] || fail "serial settings not put back: $serial_before -> $serial_after"
  expect_good_copy
  peer_stop
done

step "the line hangs up in the middle of a transfer"
receive_until_packet hangup 3
wait_peer "hung up"
wait_for "Paquet n°4"
sleep 0.5
t0=$(cpu_ticks "$PID")
sleep 2
t1=$(cpu_ticks "$PID")
ticks_per_s=$(getconf CLK_TCK)
# A wait that sleeps uses next to nothing; spinning would take 2 s of one core.
[ $((t1 - t0)) -lt $((ticks_per_s / 2)) ] || fail "the program used $((t1 - t0)) ticks in 2 s of waiting: it spins"
[ -e "/proc/$PID" ] || fail "the program ended after the hang-up"
has_text "Paquet n°4" || fail "the transfer did not keep waiting"
[ -s "$WORK/rc" ] && fail "the program ended after the hang-up"
# The key ends the wait and the transfer, whose lines stay until a second
# key; then the main loop puts the credits back, takes keys again, and Esc
# ends it.
press Space
wait_for " Une touche pour continuer ..."
has_text "Paquet n°4" || fail "the transfer's lines went before the key"
has_text " -> Fichier non conservé !" || fail "the outcome does not say the file was not kept"
press Space
wait_gone "Paquet n°4"
press Escape
e2e_wait_exit 0
expect_good_copy
peer_stop

step "the line hangs up in the middle of a send"
head -c 5000 /dev/urandom >"$WORK/files/ENVOI.BIN"
peer_start receive-hangup 3
start "$WORK/start" "VORLANE_COM1=$WORK/com1"
press E Enter PgUp
wait_peer "hung up"
sleep 0.5
t0=$(cpu_ticks "$PID")
sleep 2
t1=$(cpu_ticks "$PID")
[ $((t1 - t0)) -lt $((ticks_per_s / 2)) ] || fail "the program used $((t1 - t0)) ticks in 2 s of waiting: it spins"
[ -s "$WORK/rc" ] && fail "the program ended after the hang-up"
has_text " Fichier ENVOI.BIN" || fail "the send did not keep waiting"
# Keys end the waits one after the other until the send gives up; then
# the main loop takes keys again.
end=$((SECONDS + E2E_WAIT))
keys=0
while has_text " Fichier ENVOI.BIN"; do
  [ "$SECONDS" -ge "$end" ] && fail "the send never gave up ($keys keys)"
  press Space
  keys=$((keys + 1))
  sleep 0.3
done
echo "keys until the send gave up: $keys"
press Escape
e2e_wait_exit 0
peer_stop

# --- a catalogue update --------------------------------------------------------
# 40 old records that match no file (catalogue OLD), and a tree of 6000 HP48
# files, each of which the update appends.
mkdir -p "$WORK/cat"
seq 0 39 | awk '{ printf "OLD%04d.ASC|OLD|AUTEUR|TB|NEW|ASC|%d|ancien enregistrement\n", $1, 100 + $1 }' |
  bible write "$WORK/old.bible"
python3 - "$WORK" <<'PY'
import os, sys
for d in range(60):
    folder = "%s/tree/D%02d" % (sys.argv[1], d)
    os.makedirs(folder, exist_ok=True)
    for i in range(100):
        open("%s/F%03d.BIN" % (folder, i), "wb").write(b"HPHP48-W\x9d-" + b"x" * 20)
PY
# Five thousand records in reverse name order, for the sort.
seq 5000 -1 1 | awk '{ printf "S%05d.ASC|SORT|AUTEUR|TB|NEW|ASC|%d|ancien enregistrement\n", $1, $1 }' |
  bible write "$WORK/sort.bible"
ini "$WORK/cat" "$WORK/tree"

# check_bible FILE OLD: whole records, the old ones first and unchanged, then
# distinct new records of scanned files (name F*.BIN in a catalogue D*).
check_update_bible() {
  python3 - "$1" "$2" <<'PY' || fail "RU_Zedov is not whole after SIG$sig"
import sys
now, old = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert len(now) % 244 == 0, "%d bytes" % len(now)
assert now[:len(old)] == old, "an old record changed"
seen = set()
for i in range(len(old), len(now), 244):
    r = now[i:i + 244]
    name, cat = r[1:13].rstrip(b"\0"), r[14:22].rstrip(b"\0")
    assert name.startswith(b"F") and name.endswith(b".BIN") and cat.startswith(b"D"), (name, cat)
    assert (name, cat) not in seen, "appended twice"
    seen.add((name, cat))
print("records: %d old, %d new" % (len(old) // 244, len(seen)))
PY
}

delays=(0.0 0.02 0.1)
for sig in TERM HUP; do
  for delay in "${delays[@]}"; do
    step "SIG$sig ${delay}s into a catalogue update"
    cp "$WORK/old.bible" "$WORK/cat/RU_Zedov"
    rm -f "$WORK/cat/LISTE_HP.\$\$\$"
    start "$WORK/cat"
    press M-m
    wait_for "Mise à jour de la Bible HP ? (O/N)"
    press O
    sleep "$delay"
    kill -"$sig" "$PID" || fail "the program was gone before the signal: $(cat "$WORK/stderr")"
    e2e_wait_exit $((128 + $(sig_number "$sig")))
    check_update_bible "$WORK/cat/RU_Zedov" "$WORK/old.bible"
  done
done

# --- a sort --------------------------------------------------------------------
check_sort_bible() {
  python3 - "$1" "$2" <<'PY' || fail "RU_Zedov is not whole after SIG$sig"
import sys
now, old = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
assert len(now) == len(old), "%d bytes, was %d" % (len(now), len(old))
split = lambda b: sorted(b[i:i + 244] for i in range(0, len(b), 244))
assert split(now) == split(old), "not the same records"
print("sorted" if now == b"".join(split(old)) else ("old order" if now == old else "another order"))
PY
}

for sig in TERM HUP; do
  for delay in "${delays[@]}"; do
    step "SIG$sig ${delay}s into a sort"
    cp "$WORK/sort.bible" "$WORK/cat/RU_Zedov"
    rm -f "$WORK/cat/RU_Zedov.\$\$\$"
    start "$WORK/cat"
    press M-r
    wait_for "0001/5000"
    press t n Enter
    sleep "$delay"
    kill -"$sig" "$PID"
    e2e_wait_exit $((128 + $(sig_number "$sig")))
    check_sort_bible "$WORK/cat/RU_Zedov" "$WORK/sort.bible"
  done
done

echo PASS
