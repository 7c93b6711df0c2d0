# shellcheck shell=bash
# Shared helpers of the end-to-end scripts: the real program in a private tmux
# server, keys sent as a terminal of the chosen family would send them, the
# screen read back by row and column, files checked afterwards.
#
# Use:   source "$(dirname "$0")/lib.sh"; e2e_init NAME "$@"
# Then:  e2e_ini ...; e2e_start START_DIR [VAR=value ...]; press ...; wait_at ...
#
# Every wait is bounded (E2E_WAIT seconds, 15 by default) and a failed wait
# prints the screen. Each script gets tmux sockets of its own (a fresh
# server for each start of the program) and its own temporary folder, all
# removed on exit, so scripts can run in parallel.
#
# Settings read by e2e_start (set them before it):
#   E2E_ROWS    terminal rows (25 or 50), 25 by default
#   E2E_FAMILY  xterm (TERM=xterm-256color, keys as tmux sends them) or
#               linux (TERM=linux, keys sent as the Linux console's bytes)
# (e2e_scenario FN ROWS FAMILY sets both and gives the scenario its folder.)
#
# From the environment:
#   E2E_WAIT     the bound of every wait, in seconds (15)
#   E2E_KEEP     keep the temporary folder (its name is printed at the end)
#   E2E_SCREENS  a folder: the scenarios' screen captures are written there
#   E2E_TMUX_TERM  TERM inside tmux for the xterm family (xterm-256color)

set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

E2E_WAIT=${E2E_WAIT:-15}
E2E_ROWS=${E2E_ROWS:-25}
E2E_FAMILY=${E2E_FAMILY:-xterm}
E2E_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# e2e_init NAME BINARY SOURCE_DIR
e2e_init() {
  E2E_NAME=$1
  BIN=$(realpath "$2")
  SRC=$(realpath "$3")
  # An 8.3 name of digits: a long name would be seen through an alias
  # (VORLAN~3), whose number changes when sibling folders of the same prefix
  # come and go, as they do when the scripts run in parallel.
  for _ in $(seq 100); do
    WORK=/tmp/$(printf 'e2%06d' $(((RANDOM * 32768 + RANDOM + $$) % 1000000)))
    mkdir -m 700 "$WORK" 2>/dev/null && break
    WORK=
  done
  [ -n "$WORK" ] || { echo "FAIL: no temporary folder"; exit 1; }
  E2E_ROOT=$WORK
  E2E_SERVERS=0
  E2E_SOCK="vorlane-$E2E_NAME-$$-0"
  E2E_CONF="$E2E_ROOT/tmux.conf"
  # Every bell the program rings (its beeps, on a terminal without a
  # speaker) adds a line to $E2E_ROOT/bells.
  {
    printf 'set -g status off\nset -g default-terminal "%s"\nset -g escape-time 0\n' "${E2E_TMUX_TERM:-xterm-256color}"
    printf 'set -g monitor-bell on\nset -g bell-action any\n'
    printf 'set-hook -g alert-bell "run-shell \\"echo bell >>%s/bells\\""\n' "$E2E_ROOT"
  } >"$E2E_CONF"
  E2E_PIDS=()
  # Logs whose last lines a failure shows besides the screen.
  E2E_LOGS=()
  trap e2e_cleanup EXIT
  # Stopped by ctest's timeout or by hand: still kill the server and peers.
  trap 'exit 143' TERM
  trap 'exit 130' INT
  trap 'exit 129' HUP
  E2E_STEP="start"
}

tm() { tmux -L "$E2E_SOCK" -f "$E2E_CONF" "$@"; }

# e2e_new_server: ends the current tmux server and names the socket of the
# next one. A server whose last session has ended exits a moment after the
# command that ended it has returned, and a client that reaches it in that
# moment fails with "server exited unexpectedly": so no socket is used again.
e2e_new_server() {
  tm kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCK"
  E2E_SERVERS=$((E2E_SERVERS + 1))
  E2E_SOCK="vorlane-$E2E_NAME-$$-$E2E_SERVERS"
}

# e2e_scenario FN ROWS FAMILY: runs one scenario function in a folder of its
# own, on a fresh tmux server, at ROWS lines in a terminal of FAMILY.
e2e_scenario() {
  e2e_new_server
  E2E_ROWS=$2 E2E_FAMILY=$3
  # S1, S2 ...: 8.3 names, so no alias changes while a scenario runs.
  E2E_SCENARIOS=$((${E2E_SCENARIOS:-0} + 1))
  WORK="$E2E_ROOT/S$E2E_SCENARIOS"
  mkdir -p "$WORK"
  echo "=== $1 on $2 lines, $3 terminal"
  "$1"
}

# e2e_cleanup [CODE]: at exit, with the script's exit code (CODE, or the
# status the exit left).
e2e_cleanup() {
  local rc=${1:-$?}
  tm kill-server >/dev/null 2>&1 || true
  rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCK"
  local p
  for p in "${E2E_PIDS[@]}"; do kill "$p" >/dev/null 2>&1 || true; done
  for p in "${E2E_PIDS[@]}"; do wait "$p" >/dev/null 2>&1 || true; done
  if [ -n "${E2E_KEEP:-}" ]; then echo "kept $E2E_ROOT"; else rm -rf "$E2E_ROOT"; fi
  exit "$rc"
}

# A step name, printed with a failure and as progress.
step() {
  E2E_STEP=$*
  echo "--- $E2E_STEP"
}

fail() {
  echo "FAIL [$E2E_NAME: $E2E_STEP]: $*"
  echo "--- screen:"
  tm capture-pane -p -N -t main 2>/dev/null | sed 's/$/|/' || true
  [ -s "$WORK/stderr" ] && { echo "--- program's stderr:"; head -20 "$WORK/stderr"; }
  local log
  for log in "${E2E_LOGS[@]}"; do [ -s "$log" ] && { echo "--- $(basename "$log"):"; tail -5 "$log"; }; done
  exit 1
}

# The screen as text, trailing blanks kept: column x of a row is character x.
screen() { tm capture-pane -p -N -t main; }

# Row y of the screen (1-based).
row_text() { screen | sed -n "${1}p"; }

# The text at column x (1-based) of row y, n characters.
text_at() {
  local row
  row=$(row_text "$2")
  printf '%s' "${row:$(($1 - 1)):$3}"
}

# poll CMD ARGS...: runs the command until it succeeds (true) or E2E_WAIT
# seconds have passed (false).
poll() {
  local end=$((SECONDS + E2E_WAIT))
  while :; do
    "$@" && return 0
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}

not() { ! "$@"; }
has_text() { screen 2>/dev/null | grep -qF -- "$1"; }
text_is() { [ "$(text_at "$1" "$2" "${#3}")" = "$3" ]; }
attr_is() { [ "$(attr_at "$1" "$2")" = "$3" ]; }
file_there() { [ -e "$1" ]; }
file_filled() { [ -s "$1" ]; }

wait_for() { poll has_text "$1" || fail "waited ${E2E_WAIT}s for: '$1'"; }
wait_gone() { poll not has_text "$1" || fail "waited ${E2E_WAIT}s for this to go: '$1'"; }

# wait_at X Y TEXT: until row y, from column x, reads text.
wait_at() {
  poll text_is "$1" "$2" "$3" ||
    fail "row $2 column $1: expected '$3', got '$(text_at "$1" "$2" "${#3}")'"
}

# expect_at X Y TEXT: the same, for a text drawn with one already waited
# for (it still waits: tmux may have taken only part of a redraw so far).
expect_at() { wait_at "$@"; }

# The PC text attribute (two hex digits, background first) of the cell at
# column x, row y, worked back from the terminal colours tmux holds for it.
attr_at() {
  tm capture-pane -e -p -N -t main | python3 "$E2E_LIB_DIR/cell_attr.py" "$1" "$2"
}

wait_attr() {
  poll attr_is "$1" "$2" "$3" ||
    fail "attribute at column $1 row $2: expected $3, got $(attr_at "$1" "$2")"
}
expect_attr() { wait_attr "$@"; }

# The bytes a key sends on a Linux console.
linux_key_hex() {
  case $1 in
    Up) echo 1b 5b 41 ;;
    Down) echo 1b 5b 42 ;;
    Right) echo 1b 5b 43 ;;
    Left) echo 1b 5b 44 ;;
    Home) echo 1b 5b 31 7e ;;
    Insert) echo 1b 5b 32 7e ;;
    Delete | DC) echo 1b 5b 33 7e ;;
    End) echo 1b 5b 34 7e ;;
    PgUp | PPage) echo 1b 5b 35 7e ;;
    PgDn | NPage) echo 1b 5b 36 7e ;;
    F1) echo 1b 5b 5b 41 ;;
    F5) echo 1b 5b 5b 45 ;;
    Enter) echo 0d ;;
    Escape) echo 1b ;;
    BSpace) echo 7f ;;
    Space) echo 20 ;;
    M-?) printf '1b %02x\n' "'${1:2:1}" ;;
    C-?) printf '%02x\n' $(($(printf '%d' "'${1:2:1}") & 31)) ;;
    ?) printf '%02x\n' "'$1" ;;
    *) return 1 ;;
  esac
}

# press KEY...: each key as the terminal family sends it. Names: Up Down Left
# Right Home End PgUp PgDn Insert Delete F1 F5 Enter Escape BSpace Space,
# M-<letter> for Alt, C-<letter> for Ctrl, or a single character.
press() {
  local k
  for k in "$@"; do
    if [ "$E2E_FAMILY" = linux ]; then
      local hex
      hex=$(linux_key_hex "$k") || fail "no Linux console bytes for key $k"
      # shellcheck disable=SC2086
      tm send-keys -t main -H $hex
    else
      case $k in
        PgUp) k=PPage ;;
        PgDn) k=NPage ;;
        Delete) k=DC ;;
        Insert) k=IC ;;
      esac
      tm send-keys -t main "$k"
    fi
    # A lone Esc must not run into the next key (Esc + letter is Alt).
    [ "$k" = Escape ] && sleep 0.15
    sleep 0.02
  done
  return 0
}

# type_text TEXT: characters typed one by one.
type_text() { tm send-keys -t main -l -- "$1"; }

# e2e_ini DIR PATH [PORT BAUD MODE SIZE LINES]: writes DIR/HP48.INI.
e2e_ini() {
  local dir=$1 path=$2 port=${3:-COM1} baud=${4:-9600} mode=${5:-Xmodem} size=${6:-1024} lines=${7:-$E2E_ROWS}
  mkdir -p "$dir"
  printf 'SET PATH %s\r\nSET PORT %s\r\nSET BAUD %s\r\nSET MODE %s\r\nSET SIZE %s\r\nSET LINE %s\r\n' \
    "$path" "$port" "$baud" "$mode" "$size" "$lines" >"$dir/HP48.INI"
}

# A copy of the sample tree (JEUX, MATH, UTIL), writable.
e2e_sample_tree() {
  cp -r "$SRC/tests/fixtures/hp48" "$1"
  chmod -R u+w "$1"
}

# e2e_start START_DIR [VAR=value ...] [-- ARG ...]: runs the program in
# START_DIR in a tmux window of 80 x E2E_ROWS, in the environment given
# (VORLANE_COM1 is /nonexistent unless set), with the arguments given, and
# waits for the main screen. The program's pid, the terminal modes before
# and after and the exit code are written into $WORK. E2E_RUN_AS, when
# set, is a command the program runs under (another user).
e2e_start() {
  e2e_launch "$@"
  wait_for "HP48 VORLANE"
}

# e2e_launch START_DIR [VAR=value ...] [-- ARG ...]: the same without
# waiting for the main screen (for a start that fails).
e2e_launch() {
  local dir=$1
  shift
  local envs=("VORLANE_COM1=/nonexistent") args=()
  while [ $# -gt 0 ]; do
    [ "$1" = -- ] && { shift; args=("$@"); break; }
    envs+=("$1")
    shift
  done
  [ "$E2E_FAMILY" = linux ] && envs+=("TERM=linux")
  rm -f "$WORK/pid"
  # A subshell that becomes the program: its pid is the program's.
  # shellcheck disable=SC2016 # $BASHPID is the subshell's, expanded there
  e2e_session "$E2E_ROWS" "cd $(printf %q "$dir")" \
    "$(printf '(echo $BASHPID >%q; exec %s env' "$WORK/pid" "${E2E_RUN_AS:-}")$(printf ' %q' "${envs[@]}" "$BIN" "${args[@]}"))"
}

# e2e_launch_readme START HOME DRIVE_D LINE: the program started by a
# README command line as written, from START with that HOME, drive D on
# DRIVE_D and $WORK/bin (where `vorlane` is the program under test) first
# on PATH, on a terminal of 80 x 25.
e2e_launch_readme() {
  e2e_session 25 "cd $(printf %q "$1")
export HOME=$(printf %q "$2") PATH=$(printf %q "$WORK/bin"):\$PATH VORLANE_DRIVE_D=$(printf %q "$3")" "$4"
}

# e2e_session ROWS PRELUDE COMMAND: a fresh tmux server whose window of
# 80 x ROWS runs the shell lines of PRELUDE, then the shell command line
# COMMAND with its standard error in $WORK/stderr; the terminal modes
# before and after it go to $WORK/stty.before and stty.after, its exit
# code to $WORK/rc. The window stays open after it.
e2e_session() {
  rm -f "$WORK/rc" "$WORK/stty.before" "$WORK/stty.after"
  {
    printf '%s\n' "$2"
    echo "stty -g >$WORK/stty.before"
    printf '%s 2>%q\n' "$3" "$WORK/stderr"
    echo "echo \$? >$WORK/rc.tmp"
    echo "stty -g >$WORK/stty.after"
    echo "mv $WORK/rc.tmp $WORK/rc"
    echo "sleep 600"
  } >"$WORK/run.sh"
  e2e_new_server
  tm new-session -d -s main -x 80 -y "$1" "bash $WORK/run.sh"
}

# e2e_wait_exit [CODE]: the program ends (within E2E_WAIT seconds) with the
# exit code (0 by default) and the terminal modes it found.
e2e_wait_exit() {
  local want=${1:-0}
  poll file_filled "$WORK/rc" || fail "the program did not end within ${E2E_WAIT}s"
  [ "$(cat "$WORK/rc")" = "$want" ] || fail "exit code $(cat "$WORK/rc"), expected $want; stderr: $(cat "$WORK/stderr" 2>/dev/null)"
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "terminal modes changed: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  if grep -q 'runtime error\|AddressSanitizer\|LeakSanitizer' "$WORK/stderr" 2>/dev/null; then
    fail "sanitizer report: $(head -20 "$WORK/stderr")"
  fi
  return 0
}

# The number of bells rung so far.
bells() {
  if [ -e "$E2E_ROOT/bells" ]; then wc -l <"$E2E_ROOT/bells"; else echo 0; fi
}
bells_reach() { [ "$(bells)" -ge "$1" ]; }

# expect_bells SINCE N: N bells rung since the count was SINCE, and no more
# (bells close together may count as one: tmux joins them).
expect_bells() {
  local want=$(($1 + $2))
  [ "$2" = 0 ] || poll bells_reach "$want" || fail "$(($(bells) - $1)) bells, expected $2"
  sleep 0.4
  [ "$(bells)" = "$want" ] || fail "$(($(bells) - $1)) bells, expected $2"
}

# A wait that gives up: fails after E2E_WAIT seconds with why.
wait_file() {
  poll file_there "$1" || fail "waited ${E2E_WAIT}s for the file $1"
}

# bible CMD FILE...: the catalogue reader and writer of bible.py (records,
# layout, listing, record N, write).
bible() { python3 "$E2E_LIB_DIR/bible.py" "$@"; }

# Saves the screen as NAME.txt (NAME-50.txt on 50 lines) in the folder
# E2E_SCREENS names, for the xterm family only; without E2E_SCREENS it does
# nothing. The README's pictures (docs/screens) are made so.
capture_screen() {
  [ -n "${E2E_SCREENS:-}" ] && [ "$E2E_FAMILY" = xterm ] || return 0
  local name=$1
  [ "$E2E_ROWS" = 25 ] || name="$1-$E2E_ROWS"
  mkdir -p "$E2E_SCREENS"
  tm capture-pane -p -t main >"$E2E_SCREENS/$name.txt"
}

# The output-flush shim preloaded into the lrzsz peers (the one of the unit
# tests, tests/support/lrzsz_noflush.c): on a pty lrzsz would otherwise throw
# away its own final ACK at exit.
e2e_noflush_shim() {
  E2E_SHIM="$E2E_ROOT/noflush.so"
  [ -e "$E2E_SHIM" ] && return 0
  cc -shared -fPIC -O2 -o "$E2E_SHIM" "$SRC/tests/support/lrzsz_noflush.c" -ldl ||
    fail "cannot build the lrzsz shim from tests/support/lrzsz_noflush.c"
}

# e2e_ptypair DIR: a socat pseudo-terminal pair DIR/a (the program's side)
# and DIR/b (the peer's side), stopped at exit.
e2e_ptypair() {
  e2e_noflush_shim
  mkdir -p "$1"
  timeout 280 socat pty,raw,echo=0,link="$1/a" pty,raw,echo=0,link="$1/b" 2>"$1/socat.log" &
  E2E_PIDS+=($!)
  poll file_there "$1/a" || fail "socat gave no pseudo-terminal pair"
  poll file_there "$1/b" || fail "socat gave no pseudo-terminal pair"
}

# e2e_peer DIR LOG SECONDS CMD...: runs an lrzsz command in DIR on the
# peer's end of the pair made by e2e_ptypair (stdin and stdout), with the
# shim, bounded by SECONDS; its pid is in E2E_PEER.
e2e_peer() {
  local dir=$1 log=$2 secs=$3
  shift 3
  # shellcheck disable=SC2094 # the peer's end of the pair is its input and its output
  (cd "$dir" && LD_PRELOAD="$E2E_SHIM" exec timeout "$secs" "$@" <"$E2E_PTY/b" >"$E2E_PTY/b" 2>"$log") &
  E2E_PEER=$!
  E2E_PIDS+=("$E2E_PEER")
}

# e2e_peer_wait LOG: the peer ends (within E2E_PEER_WAIT seconds) with code 0.
e2e_peer_wait() {
  local end=$((SECONDS + ${E2E_PEER_WAIT:-40}))
  while kill -0 "$E2E_PEER" 2>/dev/null; do
    [ "$SECONDS" -ge "$end" ] && fail "the lrzsz peer did not end; its log: $(tr '\r' '\n' <"$1" | tail -5)"
    sleep 0.1
  done
  local rc=0
  wait "$E2E_PEER" || rc=$?
  [ "$rc" = 0 ] || fail "the lrzsz peer ended with code $rc; its log: $(tr '\r' '\n' <"$1" | tail -5)"
}
