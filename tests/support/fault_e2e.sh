# shellcheck shell=bash
# Helpers of the fault scripts (tests/e2e/test_faults_*.sh): the real
# program in a private tmux server, its process id, the terminal modes
# before and after, a serial peer on a pseudo-terminal, bounded waits.
#
# Use: source "$SRC/tests/support/fault_e2e.sh"; fault_init NAME BINARY SOURCE
set -euo pipefail
export LC_ALL=C.UTF-8 LANG=C.UTF-8

FAULT_WAIT=${FAULT_WAIT:-15}

fault_init() {
  FAULT_NAME=$1
  BIN=$(realpath "$2")
  SRC=$(realpath "$3")
  # A valid 8.3 name: the program's folders are not known by an alias,
  # which a busy /tmp could make lead elsewhere while it runs.
  WORK=$(mktemp -d /tmp/vfXXXXXX)
  chmod 755 "$WORK"
  SOCK_BASE="vorlane-faults-$FAULT_NAME-$$"
  SOCK="$SOCK_BASE-0"
  RUNS=0
  printf 'set -g status off\nset -g default-terminal "xterm-256color"\nset -g escape-time 0\n' >"$WORK/tmux.conf"
  PEER_PID=""
  MOUNTS=()
  STEP=start
  trap fault_cleanup EXIT
}

tm() { tmux -L "$SOCK" -f "$WORK/tmux.conf" "$@"; }

fault_cleanup() {
  local rc=$?
  local n
  for ((n = 0; n <= RUNS; n++)); do tmux -L "$SOCK_BASE-$n" kill-server >/dev/null 2>&1 || true; done
  peer_stop
  local m
  for m in "${MOUNTS[@]}"; do umount "$m" >/dev/null 2>&1 || umount -l "$m" >/dev/null 2>&1 || true; done
  rm -rf "$WORK"
  exit "$rc"
}

step() {
  STEP=$*
  echo "--- $STEP"
}

fail() {
  echo "FAIL [$FAULT_NAME: $STEP]: $*"
  echo "--- screen:"
  tm capture-pane -p -t main 2>/dev/null | sed 's/$/|/' || true
  [ -s "$WORK/stderr" ] && { echo "--- program's stderr:"; head -20 "$WORK/stderr"; }
  [ -s "$WORK/peer.log" ] && { echo "--- peer:"; tail -5 "$WORK/peer.log"; }
  exit 1
}

screen() { tm capture-pane -p -t main; }
has_text() { screen 2>/dev/null | grep -qF -- "$1"; }

# poll CMD...: until the command succeeds (true) or FAULT_WAIT seconds pass.
poll() {
  local end=$((SECONDS + FAULT_WAIT))
  until "$@"; do
    [ "$SECONDS" -ge "$end" ] && return 1
    sleep 0.1
  done
}
wait_for() { poll has_text "$1" || fail "waited ${FAULT_WAIT}s for: '$1'"; }
lacks_text() { ! has_text "$1"; }
wait_gone() { poll lacks_text "$1" || fail "waited ${FAULT_WAIT}s for this to go: '$1'"; }

press() {
  local k
  for k in "$@"; do
    case $k in
      PgUp) k=PPage ;;
      PgDn) k=NPage ;;
    esac
    tm send-keys -t main "$k"
    [ "$k" = Escape ] && sleep 0.15
    sleep 0.05
  done
}
type_text() { tm send-keys -t main -l -- "$1"; }

# ini DIR PATH: HP48.INI in DIR for the folder PATH, COM1 XMODEM 9600.
ini() {
  mkdir -p "$1"
  printf 'SET PATH %s\r\nSET PORT COM1\r\nSET BAUD 9600\r\nSET MODE Xmodem\r\nSET SIZE 128\r\nSET LINE 25\r\n' \
    "$2" >"$1/HP48.INI"
}

# start DIR [VAR=value ...]: the program in DIR in an 80 x 25 tmux window,
# COM1 on /nonexistent unless given. $RUN_AS may hold a command prefix
# (setpriv ...). Its pid goes to $WORK/pid, the terminal modes before and
# after to $WORK/stty.before and stty.after, its exit code to $WORK/rc.
start() {
  local dir=$1
  shift
  rm -f "$WORK/rc" "$WORK/pid" "$WORK/stty.before" "$WORK/stty.after" "$WORK/stderr"
  {
    echo "cd $(printf %q "$dir")"
    echo "stty -g >$WORK/stty.before"
    # shellcheck disable=SC2016 # the inner shell expands $$, "$0" and "$@"
    printf '%s bash -c %q %q env VORLANE_COM1=/nonexistent' "${RUN_AS:-}" 'echo $$ >"$0"; exec "$@"' "$WORK/pid"
    printf ' %q' "$@" "$BIN"
    printf ' 2>%q\n' "$WORK/stderr"
    echo "echo \$? >$WORK/rc.tmp"
    echo "stty -g >$WORK/stty.after"
    echo "mv $WORK/rc.tmp $WORK/rc"
    echo "sleep 600"
  } >"$WORK/run.sh"
  # Each run gets a tmux server of its own: a server being shut down
  # cannot take a new session.
  tm kill-server >/dev/null 2>&1 || true
  RUNS=$((RUNS + 1))
  SOCK="$SOCK_BASE-$RUNS"
  tm new-session -d -s main -x 80 -y 25 "bash $WORK/run.sh"
  wait_for "HP48 VORLANE"
  [ -s "$WORK/pid" ] || fail "no process id"
  # shellcheck disable=SC2034 # read by the scripts that source this file
  PID=$(cat "$WORK/pid")
}

file_filled() { [ -s "$1" ]; }

# wait_exit CODE: the program ends with CODE and the terminal modes it found.
wait_exit() {
  poll file_filled "$WORK/rc" || fail "the program did not end within ${FAULT_WAIT}s"
  [ "$(cat "$WORK/rc")" = "$1" ] || fail "exit code $(cat "$WORK/rc"), expected $1"
  cmp -s "$WORK/stty.before" "$WORK/stty.after" ||
    fail "terminal modes not put back: $(cat "$WORK/stty.before") -> $(cat "$WORK/stty.after")"
  if grep -q 'runtime error\|AddressSanitizer\|LeakSanitizer' "$WORK/stderr" 2>/dev/null; then
    fail "sanitizer report: $(head -20 "$WORK/stderr")"
  fi
  return 0
}

# Processor time (user + system) of a process, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

# peer_start MODE PACKETS [PACE]: the calculator of fault_peer.py on a
# pseudo-terminal whose slave end is $WORK/com1.
peer_start() {
  peer_stop
  rm -f "$WORK/com1" "$WORK/peer.log"
  python3 "$SRC/tests/support/fault_peer.py" "$WORK/com1" "$@" >"$WORK/peer.log" 2>&1 &
  PEER_PID=$!
  poll grep -qx ready "$WORK/peer.log" || fail "the serial peer did not start"
}
peer_stop() {
  if [ -n "${PEER_PID:-}" ]; then
    kill "$PEER_PID" >/dev/null 2>&1 || true
    wait "$PEER_PID" >/dev/null 2>&1 || true
    PEER_PID=""
  fi
}
peer_says() { grep -qx "$1" "$WORK/peer.log"; }
wait_peer() { poll peer_says "$1" || fail "waited ${FAULT_WAIT}s for the peer to say: $1"; }

# A tmpfs mounted on DIR (size SIZE); false when mounting is not permitted
# (or FAULT_NO_MOUNT is set, to try the other way).
mount_tmpfs() {
  mkdir -p "$1"
  [ -z "${FAULT_NO_MOUNT:-}" ] || return 1
  mount -t tmpfs -o "size=$2,mode=0755" tmpfs "$1" 2>/dev/null || return 1
  MOUNTS+=("$1")
}
