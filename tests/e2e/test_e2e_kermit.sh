#!/usr/bin/env bash
# Kermit mode with the real program in tmux, 80 x 25, TERM=xterm-256color,
# against C-Kermit as a server on a socat pseudo-terminal pair, driven as
# the calculator's server is: Alt D shows its directory, PgUp sends a marked
# file, PgDn GETs one under the name typed, Alt F ends the server.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
e2e_init kermit "$@"

scenario_kermit() {
  local start="$WORK/start" d="$WORK/d" srv="$WORK/srv"
  mkdir -p "$start" "$d" "$srv"
  e2e_sample_tree "$d/HP"
  e2e_ini "$start" 'D:\HP' COM1 9600 Kermit 1024
  head -c 5000 /dev/urandom >"$srv/SRVFILE.BIN"
  E2E_PTY="$WORK/pty"
  e2e_ptypair "$E2E_PTY"
  (cd "$srv" && exec timeout 120 kermit -Y -B -C "set line $E2E_PTY/b, set carrier-watch off, set flow none, \
set file type binary, set transfer mode manual, set file names literal, set file collision overwrite, server, exit" \
    </dev/null >"$WORK/kermit.log" 2>&1) &
  E2E_PEER=$!
  E2E_PIDS+=("$E2E_PEER")

  step "the panel names Kermit"
  e2e_start "$start" VORLANE_DRIVE_D="$d" VORLANE_COM1="$E2E_PTY/a"
  wait_at 28 7 " Transfert : COM1 9600 Kermit"

  step "Alt D: the server's directory in the work area, until a key"
  press M-d
  # C-Kermit's line is wider than the work area: the name goes on below.
  wait_for "5000  "
  wait_for "SRVFILE."
  wait_for " Une touche pour continuer ..."
  press Space
  wait_at 32 12 " HP Vorlane 1.0"

  step "PgUp: a marked file to the server"
  press U Enter
  wait_at 28 4 " Chemin D:\\HP\\UTIL"
  # R scrolls ROUND to the first row; Enter marks it.
  press R Enter
  wait_attr 3 2 74
  press PgUp
  wait_for "Protocol = KERMIT"
  wait_for "-> Transfert complet !"
  wait_for " Une touche pour continuer ..."
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  local sent
  sent=$(host_file "$srv" ROUND)
  [ -n "$sent" ] || fail "ROUND did not reach the server: $(ls "$srv")"
  cmp -s "$sent" "$d/HP/UTIL/ROUND" || fail "ROUND as the server received it differs"

  step "PgDn with a name: GET from the server into the current folder"
  press PgDn
  wait_for "Entrer le nom du fichier : "
  type_text SRVFILE.BIN
  press Enter
  wait_for "Batch transfert complet !"
  wait_for " Une touche pour continuer ..."
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  local got
  got=$(host_file "$d/HP/UTIL" SRVFILE.BIN)
  [ -n "$got" ] || fail "SRVFILE.BIN not received into D:\\HP\\UTIL: $(ls "$d/HP/UTIL")"
  cmp -s "$got" "$srv/SRVFILE.BIN" || fail "SRVFILE.BIN received differs"

  step "Alt F ends the server"
  press M-f
  wait_for " Une touche pour continuer ..."
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  e2e_peer_wait "$WORK/kermit.log"

  press Escape
  e2e_wait_exit 0
}

# the file of a DOS name in a folder, whatever its case
host_file() { find "$1" -maxdepth 1 -iname "$2" | head -1; }

command -v kermit >/dev/null || { echo "SKIP: kermit (C-Kermit) is not installed"; exit 0; }
e2e_scenario scenario_kermit 25 xterm
echo PASS
