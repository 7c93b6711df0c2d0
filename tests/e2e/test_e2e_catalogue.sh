#!/usr/bin/env bash
# The catalogue with the real program in tmux, 80 x 25, TERM=xterm-256color:
# Alt M over the sample tree, Alt R browsing, editing, searching, sorting,
# listing and deleting, Alt S. Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_catalogue.sh"
e2e_init catalogue "$@"
e2e_scenario scenario_catalogue 25 xterm
echo PASS
