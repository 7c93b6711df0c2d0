#!/usr/bin/env bash
# The whole suite in a terminal of another family: TERM=linux (8 colours,
# bold for bright, the Linux console's key sequences sent as raw bytes), 25 lines.
# Arguments: the program, the source folder.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/scenario_main.sh"
source "$here/scenario_catalogue.sh"
source "$here/scenario_transfer.sh"
e2e_init term_linux "$@"
e2e_scenario scenario_main_screen 25 linux
e2e_scenario scenario_catalogue 25 linux
e2e_scenario scenario_transfer 25 linux
echo PASS
