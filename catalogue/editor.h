// The catalogue browser (Alt R) and its record commands: editing, deletion,
// search with its result browser (the form they share: catalogue/form.h).
#pragma once
#include <cstdint>
#include <string>

#include "catalogue/record.h"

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
