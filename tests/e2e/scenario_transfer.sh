# shellcheck shell=bash
# The transfer commands against lrzsz over a socat pseudo-terminal pair (the
# program's COM1 is one end, the peer runs on the other): PgDn with YMODEM
# from sb -k and with XMODEM from sx under a typed name, PgUp with XMODEM to
# rx -c and with YMODEM to rb (three files marked in two folders), PgUp in the
# catalogue browser, Alt X. Every file is compared byte for byte.
# Sourced after lib.sh; runs at E2E_ROWS lines in the E2E_FAMILY terminal.

# The last row of the work area (columns 28-78, rows 11 to L - 2) that
# holds text, trailing blanks removed; work_area is the whole of it.
last_work_line() {
  local rows y t last=""
  mapfile -t rows < <(screen)
  for ((y = 11; y <= E2E_ROWS - 2; y++)); do
    t=${rows[$((y - 1))]:27:51}
    t=${t%"${t##*[! ]}"}
    [ -n "$t" ] && last=$t
  done
  printf '%s' "$last"
}

last_line_is() { [ "$(last_work_line)" = "$1" ]; }

work_area() {
  local rows
  mapfile -t rows < <(screen)
  printf '%s\n' "${rows[@]:10:$((E2E_ROWS - 12))}"
}

credits_shown() { text_is 32 12 " HP Vorlane 1.0"; }

# answer_prompts: presses a key at every "Appuyer sur une touche ..." the
# receiver shows (once per prompt: a prompt counts again only once the work
# area has changed since the last key), until the command has ended with
# " Une touche pour continuer ..." under its messages; that key brings the
# credits back.
answer_prompts() {
  local end=$((SECONDS + 60)) prompts=0 pressed=""
  until last_line_is " Une touche pour continuer ..."; do
    [ "$SECONDS" -ge "$end" ] && fail "waited 60s for the end of the transfer ($prompts prompts answered)"
    credits_shown && fail "the credits came back over the transfer's messages"
    if last_line_is "Appuyer sur une touche ..."; then
      local now
      now=$(work_area)
      if [ "$now" != "$pressed" ]; then
        [ "$prompts" = 1 ] && capture_screen transfer-receive
        press Space
        prompts=$((prompts + 1))
        pressed=$now
      fi
    fi
    sleep 0.1
  done
  E2E_PROMPTS=$prompts
  press Space
}

# same_padded FILE SENT: FILE is SENT followed only by 1Ah padding bytes
# up to a whole number of 128-byte blocks.
same_padded() {
  python3 - "$1" "$2" <<'PY' || fail "$1 is not $2 padded with 1Ah: $(stat -c %s "$1") bytes"
import sys
got, sent = (open(p, "rb").read() for p in sys.argv[1:])
pad = got[len(sent):]
sys.exit(0 if got.startswith(sent) and len(got) % 128 == 0 and len(pad) < 1024
         and pad == b"\x1a" * len(pad) else 1)
PY
}

# The host file of a DOS name in a folder (names are matched without case).
host_file() { find "$1" -maxdepth 1 -iname "$2" | head -1; }

scenario_transfer() {
  local L=$E2E_ROWS
  local start="$WORK/start" d="$WORK/d" peer="$WORK/peer"
  mkdir -p "$start" "$d" "$peer" "$WORK/rx" "$WORK/rb" "$WORK/rb2"
  e2e_sample_tree "$d/HP"
  e2e_ini "$start" 'D:\HP' COM1 9600 Ymodem 1024
  head -c 3000 /dev/urandom >"$peer/P1.BIN"
  head -c 1 /dev/urandom >"$peer/P2.BIN"
  head -c 1500 /dev/urandom >"$peer/P3.BIN"
  E2E_PTY="$WORK/pty"
  e2e_ptypair "$E2E_PTY"

  step "PgUp with no marked file does nothing"
  e2e_start "$start" VORLANE_DRIVE_D="$d" VORLANE_COM1="$E2E_PTY/a"
  press PgUp
  sleep 0.5
  expect_at 32 12 " HP Vorlane 1.0"
  has_text "Protocol =" && fail "PgUp without marks started a transfer"

  step "PgDn, YMODEM: a batch of two files from sb -k"
  local rung
  rung=$(bells)
  press PgDn
  wait_for "Protocol = YMODEM"
  wait_for "PRET pour un fichier"
  wait_for "XYMODEM : Attente de l'envoyeur"
  wait_for "Lancer en DERNIER !"
  e2e_peer "$peer" "$WORK/sb.log" 90 sb -k P1.BIN P2.BIN
  answer_prompts
  [ "$E2E_PROMPTS" = 5 ] || fail "$E2E_PROMPTS key prompts for two files and the batch end, expected 5"
  e2e_peer_wait "$WORK/sb.log"
  wait_at 32 12 " HP Vorlane 1.0"
  expect_bells "$rung" 1
  local f
  for f in P1.BIN P2.BIN; do
    local got
    got=$(host_file "$d/HP" "$f")
    [ -n "$got" ] || fail "$f not received into D:\\HP: $(ls "$d/HP")"
    cmp -s "$got" "$peer/$f" || fail "$f received differs ($(stat -c %s "$got") bytes)"
  done

  step "Alt C: XMODEM; PgDn under a typed name from sx"
  press M-c
  wait_for "Configuration"
  press y
  wait_at 42 $((L / 2 - 1)) " Xmod "
  press Enter
  wait_at 28 7 " Transfert : COM1 9600 Xmodem"
  rung=$(bells)
  press PgDn
  wait_for "Protocol = XMODEM"
  wait_for "Entrer le nom du fichier : "
  type_text XFILE.BIN
  # The prompt stands on a line of its own; the name is typed below it.
  poll eval 'screen | grep -A1 -F "Entrer le nom du fichier : " | grep -qF "▓ XFILE.BIN "' ||
    fail "the typed name is not echoed under the prompt"
  press Enter
  wait_for "Lancer en DERNIER !"
  e2e_peer "$peer" "$WORK/sx.log" 90 sx P3.BIN
  answer_prompts
  [ "$E2E_PROMPTS" = 1 ] || fail "$E2E_PROMPTS key prompts for one XMODEM file"
  e2e_peer_wait "$WORK/sx.log"
  wait_at 32 12 " HP Vorlane 1.0"
  expect_bells "$rung" 1
  local x
  x=$(host_file "$d/HP" XFILE.BIN)
  [ -n "$x" ] || fail "XFILE.BIN not received: $(ls "$d/HP")"
  same_padded "$x" "$peer/P3.BIN"

  step "PgDn, XMODEM, an empty name: nothing received, the beep"
  ls "$d/HP" >"$WORK/hp.before"
  rung=$(bells)
  press PgDn
  wait_for "Entrer le nom du fichier : "
  press Enter
  wait_at 32 12 " HP Vorlane 1.0"
  expect_bells "$rung" 1
  [ "$(ls "$d/HP")" = "$(cat "$WORK/hp.before")" ] || fail "an empty name created a file: $(ls "$d/HP")"

  step "PgUp, XMODEM: one marked file to rx -c"
  press J Enter
  wait_at 28 4 " Chemin D:\\HP\\JEUX"
  press Down Down Enter
  wait_attr 3 4 74
  rung=$(bells)
  press PgUp
  wait_for " Fichier RISK.OBJ"
  wait_for "XYMODEM : Attente du receveur"
  wait_for "Paquets : (1x1Ko) + (1x128o)"
  sleep 0.3
  e2e_peer "$WORK/rx" "$WORK/rx.log" 90 rx -c RISK.RX
  # rx asks again 14 s later if its first 'C' came before the sender's
  # flush of the line.
  E2E_WAIT=40 wait_for " -> Transfert complet !"
  wait_for " Une touche pour continuer ..."
  capture_screen transfer-send-end
  e2e_peer_wait "$WORK/rx.log"
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  expect_bells "$rung" 1
  same_padded "$WORK/rx/RISK.RX" "$d/HP/JEUX/Risk.obj"
  # The marks stay after sending.
  wait_attr 3 4 74

  step "PgUp, YMODEM: three files marked in two folders to rb"
  press M-c
  wait_for "Configuration"
  press x
  wait_at 42 $((L / 2 - 1)) " Ymod "
  press Enter
  wait_at 28 7 " Transfert : COM1 9600 Ymodem"
  press Home Down Down Down Enter Up
  wait_attr 3 5 74
  expect_attr 3 4 4F
  press Home Down Enter
  wait_at 28 4 " Chemin D:\\HP "
  press U Enter
  wait_at 28 4 " Chemin D:\\HP\\UTIL"
  # R scrolls ROUND to the first row; Enter marks it.
  press R Enter
  wait_attr 3 2 74
  rung=$(bells)
  press PgUp
  # SUMR.OBJ carries 2.5 bytes its object does not account for: asked
  # about before the batch, and sent on O.
  wait_for "Fichier endommagé : SUMR.OBJ"
  wait_for "L'envoyer quand même (O/N) ? N"
  press o
  wait_for " Fichier RISK.OBJ"
  wait_for "Paquets : (1x1Ko) + (1x128o)"
  e2e_peer "$WORK/rb" "$WORK/rb.log" 90 rb -y -u
  e2e_peer_wait "$WORK/rb.log"
  # The batch end stays until a key; then the credits come back.
  wait_for "-> Batch transfert complet !"
  wait_for " Une touche pour continuer ..."
  credits_shown && fail "the credits came back over the batch end"
  press Space
  wait_at 32 12 " HP Vorlane 1.0"
  # Three files, one beep at the end.
  expect_bells "$rung" 1
  cmp -s "$WORK/rb/RISK.OBJ" "$d/HP/JEUX/Risk.obj" || fail "RISK.OBJ received by rb differs: $(ls -l "$WORK/rb")"
  cmp -s "$WORK/rb/SUMR.OBJ" "$d/HP/JEUX/Sumr.obj" || fail "SUMR.OBJ received by rb differs: $(ls -l "$WORK/rb")"
  cmp -s "$WORK/rb/ROUND" "$d/HP/UTIL/ROUND" || fail "ROUND received by rb differs: $(ls -l "$WORK/rb")"
  [ "$(find "$WORK/rb" -mindepth 1 -maxdepth 1 | wc -l)" = 3 ] || fail "rb received: $(ls "$WORK/rb")"

  step "Alt M, then Alt R and PgUp: the catalogue entry sent to rb"
  press BSpace Home Down Enter
  wait_at 28 4 " Chemin D:\\HP "
  press M-m
  wait_for "Mise à jour de la Bible HP ? (O/N)"
  press O
  wait_for "Chercher les fichiers MANQUANTS ? (O/N)"
  press N
  wait_for " fichiers dans la Bible."
  press Right
  wait_at 32 12 " HP Vorlane 1.0"
  press M-r
  wait_at 38 "$((L == 25 ? 11 : 12))" "RISK.OBJ    "
  rung=$(bells)
  press PgUp
  wait_for "Protocol = YMODEM"
  wait_for " Fichier RISK.OBJ"
  wait_for "Paquets : (1x1Ko) + (1x128o)"
  e2e_peer "$WORK/rb2" "$WORK/rb2.log" 90 rb -y -u
  wait_for "-> Batch transfert complet !"
  wait_for " Une touche pour continuer ..."
  e2e_peer_wait "$WORK/rb2.log"
  expect_bells "$rung" 1
  cmp -s "$WORK/rb2/RISK.OBJ" "$d/HP/JEUX/Risk.obj" || fail "the catalogue entry received by rb differs: $(ls -l "$WORK/rb2")"
  press Space
  wait_at 38 "$((L == 25 ? 11 : 12))" "RISK.OBJ    "
  press Escape
  wait_at 32 12 " HP Vorlane 1.0"
  press Right

  step "Alt X: exit code 0, the terminal as before"
  press M-x
  e2e_wait_exit 0
}
