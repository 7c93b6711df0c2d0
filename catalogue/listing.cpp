// The I command of the catalogue browser: HP_LISTE.PRN, a printable listing
// of every record (Enter) or of the last search's hits (space bar).
#include "catalogue/listing.h"

#include "catalogue/browser_state.h"
#include "catalogue/form.h"
#include "catalogue/listing_lines.h"
#include "screen/command_key.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"

namespace {

constexpr uint8_t kTextAttr = 0x2E, kHotAttr = 0x4F;

uint8_t ChooseWhatToList() {
  ClearBarRows();
  DrawBarButton(base::Cp(" ◄─┘ TOUT "), 2, base::Cp("◄─┘"), 3);
  DrawBarButton(" <  > LA RECHERCHE ", 14, "", 0);
  DrawBarButton(" <ESC> Annuler ", 35, "ESC", 37);
  for (;;) {
    uint8_t key = ReadCommandKey();
    if (key == command::Enter || key == ' ' || key == command::Quit) return key;
  }
}

// The remainder keeps four digits and keeps the cast to int16_t in range: 12345 shows as 2345.
void Progress(uint32_t k) {
  WriteAt(14, FormRow(14), base::Cp(" fichier n°") + ZeroPad(static_cast<int16_t>(k % 10000), 4) + " = ", kTextAttr);
}

}  // namespace

void WriteListing(OpenBible& bible) {
  const uint8_t key = ChooseWhatToList();
  if (key == command::Quit) return;
  ClearBarRows();
  WriteAt(2, FormRow(13), base::Cp("IMPRESSION : Création du fichier HP_LISTE.PRN..."), kHotAttr);
  dos::TextFile listing;
  if (dos::CreateText(listing, AppSettings.StartFolder + "\\HP_LISTE.PRN") != dos::Ok) {
    ShowError(ErrorCode::WriteProtected);
    dos::Close(bible.F);  // the browser ends
    return;
  }
  const bool all = key == command::Enter;
  // The hits are a copy: nothing here may change the search result.
  const std::vector<uint32_t> hits = all ? std::vector<uint32_t>() : HitList;
  // With no hits n is 0: the loop is skipped, and the file is created and closed without a line.
  const uint32_t n = all ? RecordCount : static_cast<uint32_t>(hits.size());
  // k has 64 bits so that it can pass the largest uint32_t n; a 32-bit counter would wrap to 0 and
  // never end the loop.
  for (uint64_t k = 1; k <= n; ++k) {
    Progress(static_cast<uint32_t>(k));
    // The record read lands in CurrentRecord, so after the loop that holds the last one listed,
    // not necessarily the one on the form. hits counts from 0 while k starts at 1: the first hit
    // is hits[0].
    ReadBibleRecord(bible.F, all ? static_cast<uint32_t>(k) : hits[k - 1]);
    const ListingFields fields = ListingFieldsOf(CurrentRecord);
    // Padding with blanks lets a short name cover a longer one left by the previous turn.
    PadChar = ' ';
    WriteAt(32, FormRow(14), PadRight(fields.Name, 12), kTextAttr);
    // k is the place in the listing, not the record's number: the third hit is numbered 3 even if
    // it is record 70.
    if (int err = dos::WriteText(listing, ListingText(fields, static_cast<uint32_t>(k))); err != dos::Ok)
      base::Fatal(err, "writing HP_LISTE.PRN");
  }
  PadChar = 0;
  if (int err = dos::CloseText(listing); err != dos::Ok) base::Fatal(err, "writing HP_LISTE.PRN");
  WaitKey();
}
