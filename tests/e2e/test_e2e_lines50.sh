#!/usr/bin/env bash
# The whole suite on a 50-line screen (SET LINE 50, tmux window 80 x 50),
# TERM=xterm-256color: main screen, catalogue, transfers against lrzsz.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_main.sh"
source "$here/scenario_catalogue.sh"
source "$here/scenario_transfer.sh"
e2e_init lines50 "$@"
e2e_scenario scenario_main_screen 50 xterm
e2e_scenario scenario_catalogue 50 xterm
e2e_scenario scenario_transfer 50 xterm
echo PASS
