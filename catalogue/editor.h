// The catalogue browser (Alt R) and its record commands: the form, the key
// bar and key help, editing, deletion, search with its result browser.
#pragma once
#include <cstdint>
#include <string>

#include "catalogue/record.h"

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

// Field n (0 to 9) of CurrentRecord edited in place, with the shared field editor.
void EditRecordField(int n);
// Criterion n (0 to 6) of the search form.
void EditSearchField(int n);

// Moves through a form of fields 0..last: Up goes to the previous field (the
// first to the last), Down to the next (the last to the first), Enter edits
// the same field again, Escape ends the form.
void MoveThroughForm(int last, void (*edit)(int));

// The record commands. Each returns false when the browser must end.
bool EditShownRecord(OpenBible& bible);    // E
bool DeleteShownRecord(OpenBible& bible);  // S
bool SearchCatalogue(OpenBible& bible);    // R

// The search criteria: plain texts of the length typed, empty when unused.
struct SearchCriteriaRecord {
  std::string Name, Catalogue, Author, Rating, Id, State, Comment;
};
extern SearchCriteriaRecord SearchCriteria;
// Fills HitList with the records 1..count of the catalogue that match
// SearchCriteria (3999 at most, with a tone at the limit), showing the
// counter on the form as it goes.
void FindMatchingRecords(OpenBible& bible, uint32_t count);
