#!/usr/bin/env bash
# The whole suite with TERM=linux on a 50-line screen.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_main.sh"
source "$here/scenario_catalogue.sh"
source "$here/scenario_transfer.sh"
e2e_init term_linux50 "$@"
e2e_scenario scenario_main_screen 50 linux
e2e_scenario scenario_catalogue 50 linux
e2e_scenario scenario_transfer 50 linux
echo PASS
