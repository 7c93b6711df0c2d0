// The record form of the catalogue browser, its key bar, its key help and
// the buttons its commands draw: what the browser and every command it runs
// (edit, search, sort, listing, send) draw with.
#pragma once
#include <cstdint>
#include <string>

// Draws CurrentRecord with the counter CurrentNumber/RecordCount.
void ShowRecordForm();
// The key help panel from window row r (no compact shift); on screens of more
// than 25 lines it starts with a double rule.
void ShowEditorKeys(int r);
// The browser's key bar under the form.
void DrawEditorKeyBar();

// Window row of form row r: one row higher on a 25-line screen.
uint8_t FormRow(int r);
// Rows 13 and 14 of the form (with the shift) cleared in 2Eh, where the
// commands draw their buttons.
void ClearBarRows();
// A key-bar button in 4Eh with shadow 21h and its marked part in 4Fh.
void DrawBarButton(const std::string& label, int x, const std::string& mark, int markX);
// The "confirm or cancel" pair of buttons of a command: okLabel at column 6
// (with its "◄─┘" at 7) and " <ESC> Annuler " at 30.
void DrawConfirmButtons(const std::string& okLabel);
// Reads command keys until Enter or Escape; returns the one read.
uint8_t WaitEnterOrEscape();
