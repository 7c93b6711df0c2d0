// What the editor, sort, listing and statistics tests share: records built
// at full width, and a fixture where drive D is a fresh temporary folder
// holding RU_Zedov (StartFolder "D:") and the screen is a headless console
// with the work area open in slot 3 as start-up opens it.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/browser_state.h"
#include "catalogue/record.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/tempdir.h"

// A record stored at full width, as the update and the editor write them.
struct RecordSpec {
  std::string Name, Catalogue, Author, Rating, Id = "NEW", State = std::string("ASC\0", 4), Comment;
  int32_t Size = 0;
  uint32_t Date = 0;
};

inline BibleRecord MakeRecord(const RecordSpec& s) {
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

inline std::string Bytes(const BibleRecord& r) { return std::string(reinterpret_cast<const char*>(&r), sizeof r); }

class CatalogueScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(25); }
  void TearDown() override {
    ResetWindows();
    ResetBrowserState();
    dos::SetWriteLimit(-1);
    console::SetBackend(nullptr);
    unsetenv("VORLANE_DRIVE_D");
    dos::InitDrives();
  }

  // A fresh screen of lines lines with the work area in slot 3.
  virtual void Start(int lines) {
    setenv("VORLANE_DRIVE_D", tmp_.Path().c_str(), 1);
    dos::InitDrives();
    hc_ = &console::headless::Install(lines);
    ResetWindows();
    ResetAppSettings();
    ResetCurrentRecord();
    ResetBrowserState();
    dos::SetWriteLimit(-1);
    PadChar = 0;
    AppSettings.ScreenLines = static_cast<uint8_t>(lines);
    AppSettings.StartFolder = "D:";
    AppSettings.ConfiguredFolder = "D:\\HP48";
    console::SetAttr(0x17);
    OpenWindow(kWorkSlot, 27, 10, 79, static_cast<uint8_t>(lines - 1), base::Cp("\x11 HP48 VORLANE \x10"), 0, 0x1F,
               0x17);
    console::ClrScr();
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

  // The work area (window-relative 1-based positions) as text and attributes.
  std::string Win(int x, int y, int len) const { return hc_->TextAt(27 + x, 10 + y, len); }
  std::string WinRow(int y) const { return Win(1, y, 51); }
  uint8_t WinChar(int x, int y) const { return hc_->CharAt(27 + x, 10 + y); }
  uint8_t WinAttr(int x, int y) const { return hc_->AttrAt(27 + x, 10 + y); }

  console::headless::HeadlessConsole& hc() { return *hc_; }
  const TempDir& tmp() const { return tmp_; }
  console::headless::HeadlessConsole* hc_ = nullptr;

 private:
  TempDir tmp_;
};
