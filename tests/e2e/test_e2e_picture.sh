#!/usr/bin/env bash
# Alt G with the real program in tmux: the calculator's 131 x 64 picture in
# the picture window on 25 and 50 lines (xterm) and on a Linux console, its
# half-character pixels and their colours; Space and S change the file in
# place, P writes the PNG, and Alt G on that PNG gives the GROB back.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"

scenario_picture() {
  local L=$E2E_ROWS start="$WORK/start" d="$WORK/d"
  mkdir -p "$d/PIC"
  cp "$SRC/tests/fixtures/objects/PICT.HP" "$d/PIC/PICT.HP"
  chmod u+w "$d/PIC/PICT.HP"
  e2e_ini "$start" 'D:\PIC'
  e2e_start "$start" VORLANE_DRIVE_D="$d"

  step "Alt G on the picture: the window, its size and the cursor pixel"
  # "." and ".." come first.
  wait_at 3 4 "PICT    .HP"
  press Down Down M-g
  wait_for "Image GROB de la HP48"
  wait_for "PICT.HP  131 x 64"
  wait_for "Pixel 0,0 allumé"
  expect_at 2 $((L - 1)) "Flèches déplacer  Espace inverser"
  # The dark half drawn: pixel (0,0) dark under the cursor (light red) over
  # (0,1) light (grey); (1,0) dark (black) over (1,1) light; (2,0) light
  # over (2,1) dark.
  expect_at 2 3 "▀▀▄"
  expect_attr 2 3 7C
  expect_attr 3 3 70
  expect_attr 4 3 70
  capture_screen picture

  step "Right, Space: the pixel goes out; S saves the file in place"
  press Right Space
  wait_for "Pixel 1,0 éteint  Modifié"
  press S
  wait_for "Enregistré dans PICT.HP"
  python3 - "$SRC/tests/fixtures/objects/PICT.HP" "$d/PIC/PICT.HP" <<'PY' || fail "the saved file is not the picture with pixel (1,0) off"
import sys
a, b = (open(p, 'rb').read() for p in sys.argv[1:])
want = bytearray(a[:1106]); want[18] ^= 0x02  # the object, without the transfer's padding
sys.exit(0 if bytes(want) == b else 1)
PY

  step "P writes PICT.PNG; Esc leaves without a question and the list shows it"
  press P
  wait_for "Ecrit : PICT.PNG"
  [ "$(head -c 8 "$d/PIC/PICT.PNG" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "PICT.PNG is no PNG"
  press Escape
  wait_gone "Image GROB de la HP48"
  wait_for "PICT    .PNG"

  step "Alt G on the PNG: PICT.GRO, the GROB it was made from"
  press Down M-g
  wait_for "PICT.GRO  131 x 64  (de PICT.PNG)"
  wait_for "Enregistré dans PICT.GRO"
  cmp -s <(head -c 1106 "$d/PIC/PICT.HP") "$d/PIC/PICT.GRO" || fail "PICT.GRO differs from the picture"
  press Escape
  wait_gone "Image GROB de la HP48"
  press Escape
  e2e_wait_exit 0
}

e2e_init picture "$@"
e2e_scenario scenario_picture 25 xterm
e2e_scenario scenario_picture 50 xterm
e2e_scenario scenario_picture 25 linux
echo PASS
