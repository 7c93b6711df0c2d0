#!/usr/bin/env bash
# HP48 objects with the real program in tmux, xterm: Alt I shows the
# details window of the highlighted file on 25 and 50 lines, and any key
# closes it; a damaged library marked with a good file is asked about
# before the send, N leaves it out, and only the good file arrives at rb.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"

# The work area's rows (columns 28-78, rows 11 to E2E_ROWS - 2) as text.
work_area() {
  local rows
  mapfile -t rows < <(screen)
  printf '%s\n' "${rows[@]:10:$((E2E_ROWS - 12))}" | cut -c28-78
}

scenario_details() {
  local start="$WORK/start" d="$WORK/d"
  mkdir -p "$d/OBJ"
  cp "$SRC/tests/fixtures/hp48/MATH/Math.obj" "$d/OBJ/A.OBJ"
  cp "$SRC/tests/fixtures/hp48/UTIL/tea48.lib" "$d/OBJ/B.LIB"
  head -c 771 "$SRC/tests/fixtures/hp48/UTIL/tea48.lib" >"$d/OBJ/C.LIB"
  e2e_ini "$start" 'D:\OBJ'
  e2e_start "$start" VORLANE_DRIVE_D="$d"

  step "Alt I on a program: type, size and checksum as BYTES shows them"
  # "." and ".." come first.
  wait_at 3 4 "A       .OBJ"
  press Down Down M-i
  wait_for "Objet HP48"
  wait_for "Type      : Programme"
  wait_for "Taille    : 1637.5 octets"
  wait_for "Checksum  : #160Eh  (# 5646d)"
  wait_for "Une touche pour fermer"
  capture_screen objects-details
  press x
  wait_gone "Objet HP48"
  wait_at 32 12 " HP Vorlane 1.0"

  step "Alt I on a library: title, number, its own CRC"
  press Down M-i
  wait_for "Bibliothèque"
  wait_for "Numéro    : 772"
  wait_for "CRC       : #E386h correct"
  work_area | grep -qF "Titre     : TEA" || fail "no library title: $(work_area)"
  capture_screen objects-library
  press Enter
  wait_gone "Objet HP48"

  step "Alt I on a library cut short by one byte: damaged, and where"
  press Down M-i
  wait_for "Fichier endommagé"
  wait_for "Objet tronqué"
  press Space
  wait_gone "Objet HP48"
  wait_at 32 12 " HP Vorlane 1.0"
  press Escape
  e2e_wait_exit 0
}

scenario_send() {
  local start="$WORK/start" d="$WORK/d"
  mkdir -p "$d/OBJ" "$WORK/rb"
  local lib
  lib="$d/OBJ/BAD.LIB"
  cp "$SRC/tests/fixtures/hp48/UTIL/tea48.lib" "$lib"
  # One byte of the library's body changed: its stored CRC no longer holds.
  printf '\x55' | dd of="$lib" bs=1 seek=400 conv=notrunc status=none
  cp "$SRC/tests/fixtures/hp48/MATH/Math.obj" "$d/OBJ/GOOD.OBJ"
  e2e_ini "$start" 'D:\OBJ' COM1 9600 Ymodem 1024
  E2E_PTY="$WORK/pty"
  e2e_ptypair "$E2E_PTY"
  e2e_start "$start" VORLANE_DRIVE_D="$d" VORLANE_COM1="$E2E_PTY/a"

  step "PgUp with a damaged library and a good file marked: the question, N"
  wait_at 3 4 "BAD     .LIB"
  press Down Down Enter Enter
  press PgUp
  wait_for "Fichier endommagé : BAD.LIB"
  wait_for "CRC de la bibliothèque faux (octet 770)"
  wait_for "L'envoyer quand même (O/N) ? N"
  has_text "Protocol =" && fail "the port was opened before the answer"
  press n
  wait_for " Fichier GOOD.OBJ"
  has_text " Fichier BAD.LIB" && fail "the damaged library was sent"
  e2e_peer "$WORK/rb" "$WORK/rb.log" 90 rb -y -u
  e2e_peer_wait "$WORK/rb.log"
  wait_for " Une touche pour continuer ..."
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  [ "$(ls "$WORK/rb")" = "GOOD.OBJ" ] || fail "the peer received: $(ls "$WORK/rb")"
  cmp -s "$WORK/rb/GOOD.OBJ" "$d/OBJ/GOOD.OBJ" || fail "GOOD.OBJ received differs"
  press Escape
  e2e_wait_exit 0
}

e2e_init objects "$@"
e2e_scenario scenario_details 25 xterm
e2e_scenario scenario_details 50 xterm
e2e_scenario scenario_send 25 xterm
echo PASS
