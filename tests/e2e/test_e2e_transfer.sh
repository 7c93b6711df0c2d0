#!/usr/bin/env bash
# The transfer commands with the real program in tmux, 80 x 25,
# TERM=xterm-256color, against lrzsz (sb, sx, rx, rb) on a socat
# pseudo-terminal pair. Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_transfer.sh"
e2e_init transfer "$@"
e2e_scenario scenario_transfer 25 xterm
echo PASS
