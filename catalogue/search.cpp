// R of the catalogue browser: the search form, the search, the result
// browser and the deletion of the records found.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/editor.h"
#include "catalogue/form.h"
#include "catalogue/send_entry.h"
#include "screen/command_key.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

constexpr size_t kHitLimit = 3999;

// How the result browser ended.
enum class ResultEnd { Escape, BrowserEnds };

// The used criteria of a search, each with the place of its field in a
// record, so that a record is looked at where it lies and only for them.
struct UsedCriterion {
  size_t Offset;  // of the field's length byte
  size_t Width;   // characters of the field
  std::string_view Text;
};

template <size_t N>
void Use(std::vector<UsedCriterion>& used, const std::string& criterion, size_t offset, const uint8_t (&)[N]) {
  if (!criterion.empty()) used.push_back(UsedCriterion{offset, N - 1, criterion});
}

std::vector<UsedCriterion> UsedCriteria(const SearchCriteriaRecord& c) {
  std::vector<UsedCriterion> used;
  const BibleRecord& r = CurrentRecord;  // for the field sizes only
  Use(used, c.Name, offsetof(BibleRecord, Name), r.Name);
  Use(used, c.Catalogue, offsetof(BibleRecord, Catalogue), r.Catalogue);
  Use(used, c.Author, offsetof(BibleRecord, Author), r.Author);
  Use(used, c.Rating, offsetof(BibleRecord, Rating), r.Rating);
  Use(used, c.Id, offsetof(BibleRecord, Id), r.Id);
  Use(used, c.State, offsetof(BibleRecord, State), r.State);
  Use(used, c.Comment, offsetof(BibleRecord, Comment), r.Comment);
  return used;
}

// An exact run of characters anywhere in the field as stored (its length
// byte cut to the field's width). The short fields are looked through
// directly, which costs less than a library search's set-up.
bool Occurs(const UsedCriterion& c, const BibleRecord& record) {
  const auto* field = reinterpret_cast<const unsigned char*>(&record) + c.Offset;
  const size_t length = std::min<size_t>(field[0], c.Width), m = c.Text.size();
  const char* text = reinterpret_cast<const char*>(field + 1);
  if (m > length) return false;
  if (length > 16) return std::string_view(text, length).find(c.Text) != std::string_view::npos;
  if (m >= 4) {
    // Four characters compared at a time, the rest only where they match.
    uint32_t head, at;
    std::memcpy(&head, c.Text.data(), 4);
    for (size_t i = 0; i + m <= length; ++i) {
      std::memcpy(&at, text + i, 4);
      if (at == head && std::memcmp(text + i + 4, c.Text.data() + 4, m - 4) == 0) return true;
    }
    return false;
  }
  for (size_t i = 0; i + m <= length; ++i) {
    size_t k = 0;
    while (k < m && text[i + k] == c.Text[k]) ++k;
    if (k == m) return true;
  }
  return false;
}

// A record matches when every used criterion occurs in its field; with no
// criterion every record matches.
bool Matches(const std::vector<UsedCriterion>& used, const BibleRecord& record) {
  for (const UsedCriterion& c : used)
    if (!Occurs(c, record)) return false;
  return true;
}

void DrawResultKeys() {
  ClearBarRows();
  DrawBarButton(base::Cp(" <HOME,↑,↓,FIN> "), 2, "", 0);
  DrawBarButton(base::Cp(" <Pg↑> ENVOYER "), 20, base::Cp("<Pg↑>"), 21);
  DrawBarButton(" <S> EFFACER ", 37, "<S>", 38);
}

// S in the result browser. Escape cancels; Enter rebuilds the catalogue
// without the hits. Either way the result browser ends; after a deletion
// the whole browser ends too.
ResultEnd DeleteHits(OpenBible& bible, uint32_t savedCount) {
  ClearBarRows();
  DrawConfirmButtons(base::Cp(" ◄─┘ Supprimer "));
  if (WaitEnterOrEscape() != command::Enter) return ResultEnd::Escape;
  std::vector<bool> drop(static_cast<size_t>(savedCount) + 1, false);
  for (uint32_t n : HitList)
    if (n <= savedCount) drop[n] = true;
  auto keep = [&](uint32_t n) {
    if (n > savedCount || !drop[n]) return true;
    ClearBarRows();
    WriteAt(7, FormRow(13), base::Cp(" Effacement du fichier n°") + NumberText(static_cast<int32_t>(n)), 0x4F);
    return false;
  };
  switch (RebuildCatalogue(bible, keep)) {
    case RebuildResult::CreateFailed: return ResultEnd::BrowserEnds;  // code 0 shown by the rebuild
    case RebuildResult::DiskFull:
      console::Write("Plus de place !");
      console::WriteLn();
      WaitKey();
      return ResultEnd::BrowserEnds;
    case RebuildResult::ReopenFailed: return ResultEnd::BrowserEnds;
    case RebuildResult::RenameFailed: break;  // code 12 shown; the old catalogue stays
    case RebuildResult::Done: break;
  }
  RecordCount = bible.Count;
  CurrentNumber = 1;
  return ResultEnd::BrowserEnds;
}

ResultEnd BrowseResult(OpenBible& bible) {
  const uint32_t savedCount = RecordCount;
  RecordCount = HitCount();
  CurrentNumber = 1;
  uint8_t key = 0;
  do {
    DrawResultKeys();
    ReadBibleRecord(bible.F, HitList[CurrentNumber - 1]);
    ShowRecordForm();
    key = ReadCommandKey();
    if (key >= 'a' && key <= 'z') key = static_cast<uint8_t>(key - 32);
    if (MoveCurrentNumber(key)) continue;
    switch (key) {
      case command::PgUp:
        SendCatalogueEntry();
        console::ClrScr();
        break;
      case command::Info: ShowRecordFileDetails(); break;
      case 'S':
        if (bible.ReadOnly) {
          ShowError(ErrorCode::WriteProtected);  // a catalogue opened for reading only: nothing is deleted
          break;
        }
        if (DeleteHits(bible, savedCount) == ResultEnd::BrowserEnds) return ResultEnd::BrowserEnds;
        key = command::Quit;
        break;
      default: break;
    }
  } while (key != command::Quit);
  RecordCount = savedCount;
  CurrentNumber = HitList[CurrentNumber - 1];
  return ResultEnd::Escape;
}

void ShowNothingFound() {
  ClearBarRows();
  WriteAt(18, FormRow(13), "! RIEN TROUVE !", 0x4F);
  console::Delay(1500);
  CurrentNumber = 1;
}

// The search form on an empty record; false when Escape cancelled the search.
bool FillSearchForm() {
  std::memset(&CurrentRecord, 0, sizeof CurrentRecord);
  ShowRecordForm();
  ClearBarRows();
  DrawBarButton(" <ESC> FIN DE SAISIE ", 6, "<ESC>", 7);
  SearchCriteria = SearchCriteriaRecord{};
  MoveThroughForm(6, EditSearchField);
  // A leading blank asks for the records whose comment was never written.
  if (!SearchCriteria.Comment.empty() && SearchCriteria.Comment[0] == ' ')
    SearchCriteria.Comment = std::string(192, '\0');
  ClearBarRows();
  DrawConfirmButtons(base::Cp(" ◄─┘ RECHERCHER "));
  return WaitEnterOrEscape() == command::Enter;
}

}  // namespace

void FindMatchingRecords(OpenBible& bible, uint32_t count) {
  HitList.clear();
  std::string total(1, '/');
  total += CounterDigits(count);
  auto drawCounter = [&](uint32_t j) { WriteAt(41, FormRow(6), CounterDigits(j) + total, 0x4E); };
  // The counter follows the search every 64 records and stops on the last
  // one looked at: the screen shows it at most every 16 ms, and drawing it
  // for every record would cost more than reading the record.
  const std::vector<UsedCriterion> used = UsedCriteria(SearchCriteria);
  uint32_t last = 0;
  for (RecordPass pass(bible, 1, count); const BibleRecord* record = pass.Next();) {
    last = pass.Number();
    if (last % 64 == 0) drawCounter(last);
    if (Matches(used, *record)) HitList.push_back(last);
    if (HitList.size() >= kHitLimit) {
      console::Beep(3000, 2);
      break;
    }
  }
  if (last != 0) drawCounter(last);
}

bool SearchCatalogue(OpenBible& bible) {
  console::ClrScr();
  HitList.clear();
  bool goOn = true;
  if (FillSearchForm()) {
    FindMatchingRecords(bible, RecordCount);
    if (HitList.empty())
      ShowNothingFound();
    else
      goOn = BrowseResult(bible) == ResultEnd::Escape;
  }
  if (!goOn) return false;
  if (AppSettings.ScreenLines > 25) ShowEditorKeys(15);
  return true;
}
