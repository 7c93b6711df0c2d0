// R of the catalogue browser: the search form, the search, the result
// browser and the deletion of the records found.
#include <cstring>

#include "catalogue/browser_state.h"
#include "catalogue/editor.h"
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

// The field is looked into where it is stored: a search reads every record.
template <size_t N>
bool Occurs(const std::string& criterion, const uint8_t (&field)[N]) {
  if (criterion.empty()) return true;  // not used
  const std::string_view text(reinterpret_cast<const char*>(field + 1), field[0] < N - 1 ? field[0] : N - 1);
  return text.find(criterion) != std::string_view::npos;
}

// A record matches when every used criterion occurs in its field; with no
// criterion every record matches.
bool Matches(const SearchCriteriaRecord& c, const BibleRecord& r) {
  return Occurs(c.Name, r.Name) && Occurs(c.Catalogue, r.Catalogue) && Occurs(c.Author, r.Author) &&
         Occurs(c.Rating, r.Rating) && Occurs(c.Id, r.Id) && Occurs(c.State, r.State) &&
         Occurs(c.Comment, r.Comment);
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
  std::string counter = "0000/" + CounterDigits(count);
  const uint8_t row = FormRow(6);
  VisitRecords(bible, 1, count, [&](const BibleRecord& record, uint32_t j) {
    // The counter's digits are counted up in place: the form shows the
    // record being looked at, and drawing it must cost little next to it.
    for (size_t i = 4; i-- > 0 && ++counter[i] > '9';) counter[i] = '0';
    WriteAt(41, row, counter, 0x4E);
    if (Matches(SearchCriteria, record)) HitList.push_back(j);
    if (HitList.size() < kHitLimit) return true;
    console::Beep(3000, 2);
    return false;
  });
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
