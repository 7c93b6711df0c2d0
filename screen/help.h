// The help pages of the main screen (F1).
#pragma once

// Opens the help window over the work area, shows the command keys page by
// page and closes again; F1 (or Ctrl+A) turns the pages, every other key is
// ignored.
void ShowHelp();
