# shellcheck shell=bash
# Helpers of the fault scripts (tests/e2e/test_faults_*.sh): those of every
# end-to-end script (tests/e2e/lib.sh: the real program in a private tmux
# server, its process id, the terminal modes before and after, bounded
# waits), and a serial peer on a pseudo-terminal, tmpfs mounts and the
# processor time of the program.
#
# Use: source "$SRC/tests/support/fault_e2e.sh"; fault_init NAME BINARY SOURCE
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/lib.sh"

fault_init() {
  e2e_init "faults-$1" "$2" "$3"
  # The program may run as another user (RUN_AS), who must reach its files.
  chmod 755 "$WORK"
  PEER_PID=""
  MOUNTS=()
  E2E_LOGS=("$WORK/peer.log")
  trap fault_cleanup EXIT
}

fault_cleanup() {
  local rc=$?
  peer_stop
  local m
  for m in "${MOUNTS[@]}"; do umount "$m" >/dev/null 2>&1 || umount -l "$m" >/dev/null 2>&1 || true; done
  e2e_cleanup "$rc"
}

# ini DIR PATH: HP48.INI in DIR for the folder PATH, COM1 XMODEM 9600,
# 128-byte blocks.
ini() { e2e_ini "$1" "$2" COM1 9600 Xmodem 128 25; }

# start DIR [VAR=value ...]: the program in DIR in an 80 x 25 tmux window,
# COM1 on /nonexistent unless given, under the command prefix $RUN_AS
# (setpriv ...) when set; its pid in PID.
start() {
  E2E_RUN_AS=${RUN_AS:-} e2e_start "$@"
  [ -s "$WORK/pid" ] || fail "no process id"
  # shellcheck disable=SC2034 # read by the scripts that source this file
  PID=$(cat "$WORK/pid")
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
wait_peer() { poll peer_says "$1" || fail "waited ${E2E_WAIT}s for the peer to say: $1"; }

# A tmpfs mounted on DIR (size SIZE); false when mounting is not permitted
# (or FAULT_NO_MOUNT is set, to try the other way).
mount_tmpfs() {
  mkdir -p "$1"
  [ -z "${FAULT_NO_MOUNT:-}" ] || return 1
  mount -t tmpfs -o "size=$2,mode=0755" tmpfs "$1" 2>/dev/null || return 1
  MOUNTS+=("$1")
}
