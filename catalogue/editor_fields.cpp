// The fields of the record form and of the search form, edited one at a
// time with the shared field editor.
#include <cstring>

#include "catalogue/editor.h"
#include "catalogue/form.h"
#include "screen/field_editor.h"
#include "screen/text.h"
#include "screen/window.h"

// Runs one field edit at a time for two forms that share a table of screen positions. A form
// number picks a row of the table and a target, either a member of CurrentRecord or a criterion
// here; the text travels through FieldEditor.FieldText, loaded before EditField and taken back
// after it. Record texts go back padded to their field width, criteria unpadded, so that an unused
// one stays empty. Only memory changes here.
SearchCriteriaRecord SearchCriteria;

namespace {

struct FormField {
  uint8_t Attr;
  int Column, Row, Width;
};
// Fields 0 to 9 of a record; the search form uses 0 to 6.
constexpr FormField kFields[10] = {
    {0x70, 11, 2, 12}, {0x2B, 38, 2, 8}, {0x0E, 13, 4, 8}, {0x2E, 10, 6, 2},  {0x2E, 32, 6, 3},
    {0x2E, 36, 6, 4},  {0x07, 2, 8, 48}, {0x07, 2, 9, 48}, {0x07, 2, 10, 48}, {0x07, 2, 11, 48},
};
constexpr size_t kCommentLine = 48, kCommentLength = 192;

void EditAt(const FormField& f) {
  ShowCursor();
  console::SetAttr(f.Attr);
  EditField(f.Column, FormRow(f.Row), f.Width, "");
}

template <size_t N>
void EditText(uint8_t (&field)[N], const FormField& f) {
  FieldEditor.FieldText = FieldText(field);
  EditAt(f);
  // Set after the edit, so the padding is zero bytes whatever PadChar held before.
  PadChar = 0;
  SetFieldText(field, PadRight(FieldEditor.FieldText, f.Width));
  HideCursor();
}

void EditCommentLine(int line, const FormField& f) {
  PadChar = 0;
  // Padding to full length first keeps substr and replace in range when the stored comment is
  // shorter than the line's offset.
  std::string comment = PadRight(FieldText(CurrentRecord.Comment), kCommentLength);
  size_t at = static_cast<size_t>(line) * kCommentLine;
  FieldEditor.FieldText = comment.substr(at, kCommentLine);
  EditAt(f);
  PadChar = 0;
  // Exactly 48 characters replace 48, so the other lines keep their offsets.
  comment.replace(at, kCommentLine, PadRight(FieldEditor.FieldText, static_cast<int>(kCommentLine)));
  SetFieldText(CurrentRecord.Comment, comment);
  HideCursor();
}

void EditCriterion(std::string& criterion, size_t maxLen, bool upper, const FormField& f) {
  FieldEditor.FieldText = criterion;
  EditAt(f);
  criterion = Cut(upper ? UpperCase(FieldEditor.FieldText) : FieldEditor.FieldText, maxLen);
  HideCursor();
}

}  // namespace

void EditRecordField(int n) {
  if (n < 0 || n > 9) return;
  BibleRecord& r = CurrentRecord;
  const FormField& f = kFields[n];
  switch (n) {
    case 0: EditText(r.Name, f); break;
    case 1: EditText(r.Catalogue, f); break;
    case 2: EditText(r.Author, f); break;
    case 3: EditText(r.Rating, f); break;
    case 4: EditText(r.Id, f); break;
    case 5: EditText(r.State, f); break;
    default: EditCommentLine(n - 6, f); break;
  }
}

void EditSearchField(int n) {
  SearchCriteriaRecord& c = SearchCriteria;
  switch (n) {
    case 0: EditCriterion(c.Name, 12, true, kFields[0]); break;
    case 1: EditCriterion(c.Catalogue, 8, true, kFields[1]); break;
    case 2: EditCriterion(c.Author, 8, false, kFields[2]); break;
    case 3: EditCriterion(c.Rating, 2, false, kFields[3]); break;
    case 4: EditCriterion(c.Id, 3, false, kFields[4]); break;
    case 5: EditCriterion(c.State, 4, false, kFields[5]); break;
    case 6: EditCriterion(c.Comment, kCommentLength, false, kFields[6]); break;
    default: break;
  }
}

void MoveThroughForm(int last, void (*edit)(int)) {
  ResetFieldEditor();
  int index = 0;
  for (;;) {
    edit(index);
    // Up and Down are tested before FieldLeft, which ends the form only when neither is set; with
    // no flag set, the same index is edited again.
    if (FieldEditor.FieldLeftUp)
      index = index == 0 ? last : index - 1;
    else if (FieldEditor.FieldLeftDown)
      index = index == last ? 0 : index + 1;
    else if (FieldEditor.FieldLeft)
      return;
  }
}
