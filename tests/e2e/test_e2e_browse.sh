#!/usr/bin/env bash
# The main screen with the real program in tmux, 80 x 25, TERM=xterm-256color:
# start-up, help pages, moving and scrolling, folders, marks, a missing serial
# device, the configuration dialog, Esc. Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_main.sh"
e2e_init browse "$@"
e2e_scenario scenario_main_screen 25 xterm
echo PASS
