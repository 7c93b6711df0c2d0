// Set-up shared by the sort, listing and statistics tests: drive D is a
// fresh temporary folder holding RU_Zedov (StartFolder "D:"), the screen a
// headless console with the work area open in slot 3 as start-up opens it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/record.h"
#include "catalogue/sort_engine.h"
#include "dos/dos.h"
#include "screen/console/console.h"
#include "screen/console/cp437.h"
#include "screen/console/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/tempdir.h"

namespace statsfix {

// A record stored at full width, as the update and the editor write them.
struct Spec {
  std::string Name, Catalogue = "JEUX", Author, Rating, Id = "NEW", State = std::string("ASC\0", 4), Comment;
  int32_t Size = 0;
  uint32_t Date = 0;
};

inline uint32_t PackedDate(int year, int month, int day, int hour = 0, int minute = 0) {
  uint32_t date = static_cast<uint32_t>((year - 1980) << 9 | month << 5 | day);
  uint32_t time = static_cast<uint32_t>(hour << 11 | minute << 5);
  return date << 16 | time;
}

inline BibleRecord Make(const Spec& s) {
  BibleRecord r;
  std::memset(&r, 0, sizeof r);
  const char saved = PadChar;
  PadChar = 0;
  SetFieldText(r.Name, PadRight(s.Name, 12));
  SetFieldText(r.Catalogue, PadRight(s.Catalogue, 8));
  SetFieldText(r.Author, PadRight(s.Author, 8));
  SetFieldText(r.Rating, PadRight(s.Rating, 2));
  SetFieldText(r.Id, s.Id);
  SetFieldText(r.State, PadRight(s.State, 4));
  SetFieldText(r.Comment, PadRight(s.Comment, 192));
  PadChar = saved;
  r.Size = s.Size;
  r.Date = s.Date;
  return r;
}

inline BibleRecord WithName(const std::string& name) {
  Spec s;
  s.Name = name;
  return Make(s);
}

inline std::string Bytes(const BibleRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }
inline std::string TrimmedName(const BibleRecord& r) {
  std::string s = FieldText(r.Name);
  while (!s.empty() && s.back() == '\0') s.pop_back();
  return s;
}

class Test : public ::testing::Test {
 protected:
  void SetUp() override { Start(25); }
  void TearDown() override {
    ResetWindows();
    ResetBrowserState();
    ResetSortState();
    dos::SetWriteLimit(-1);
    console::SetBackend(nullptr);
    unsetenv("VORLANE_DRIVE_D");
    dos::InitDrives();
  }

  // A fresh screen of lines lines with the work area in slot 3.
  void Start(int lines) {
    setenv("VORLANE_DRIVE_D", tmp_.Path().c_str(), 1);
    dos::InitDrives();
    hc_ = &console::headless::Install(lines);
    ResetWindows();
    ResetAppSettings();
    ResetCurrentRecord();
    ResetBrowserState();
    ResetSortState();
    dos::SetWriteLimit(-1);
    PadChar = 0;
    AppSettings.ScreenLines = static_cast<uint8_t>(lines);
    AppSettings.StartFolder = "D:";
    console::SetAttr(0x17);
    OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), console::Cp("\x11 HP48 VORLANE \x10"), 0,
               0x1F, 0x17);
    console::ClrScr();
    CompactLayout = lines == 25 ? 1 : 0;
  }

  void WriteBible(const std::vector<BibleRecord>& records) {
    std::string bytes;
    bytes.reserve(records.size() * sizeof(BibleRecord));
    for (const BibleRecord& r : records) bytes += Bytes(r);
    tmp_.Write("RU_Zedov", bytes);
  }
  std::string BibleBytes() const { return tmp_.Read("RU_Zedov"); }
  std::vector<BibleRecord> Stored() const {
    std::string bytes = BibleBytes();
    std::vector<BibleRecord> out(bytes.size() / sizeof(BibleRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(BibleRecord));
    return out;
  }
  std::vector<std::string> StoredNames() const {
    std::vector<std::string> out;
    for (const BibleRecord& r : Stored()) out.push_back(TrimmedName(r));
    return out;
  }
  // Opens the catalogue as the browser holds it, RecordCount set.
  OpenBible Open() {
    OpenBible bible;
    EXPECT_TRUE(OpenCatalogue(bible));
    RecordCount = bible.Count;
    CurrentNumber = 1;
    return bible;
  }

  // The work area (window-relative 1-based positions) as text and attributes.
  std::string Win(int x, int y, int len) const { return hc_->TextAt(27 + x, 10 + y, len); }
  std::string WinRow(int y) const { return Win(1, y, 51); }
  uint8_t WinChar(int x, int y) const { return hc_->CharAt(27 + x, 10 + y); }
  uint8_t WinAttr(int x, int y) const { return hc_->AttrAt(27 + x, 10 + y); }

  console::headless::HeadlessConsole& hc() { return *hc_; }
  const TempDir& tmp() const { return tmp_; }

 private:
  TempDir tmp_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};

}  // namespace statsfix
