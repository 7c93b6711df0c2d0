// Shared set-up of the catalogue tests: drive C is a fresh temporary folder,
// StartFolder is C:\VORLANE (the program's own files) and CurrentFolder is
// C:\HP48 (the tree that is scanned); the screen is a headless console whose
// current window stands for the work area.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "dos/dos.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "support/tempdir.h"

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VORLANE_DRIVE_C", tmp_.Path().c_str(), 1);
    dos::InitDrives();
    hc_ = &console::headless::Install(50);
    ResetWindows();
    ResetAppSettings();
    AppSettings.ScreenLines = 50;
    AppSettings.StartFolder = "C:\\VORLANE";
    AppSettings.CurrentFolder = "C:\\HP48";
    tmp_.Mkdir("VORLANE");
    tmp_.Mkdir("HP48");
    ResetCurrentRecord();
    ResetScan();
    SetBibleReadFault(0);
    dos::SetWriteLimit(-1);
    PadChar = 0;
    // A work area as wide as the real one (51 columns), as tall as the screen.
    console::SetWindow(kLeft, 1, kLeft + kWidth - 1, 50);
    console::SetAttr(0x1F);
  }
  void TearDown() override {
    ResetScan();
    SetBibleReadFault(0);
    dos::SetWriteLimit(-1);
    unsetenv("VORLANE_DRIVE_C");
    dos::InitDrives();
  }

  console::headless::HeadlessConsole& hc() { return *hc_; }
  // After a test ended a wait by the script running out: the panel that was
  // waiting is dropped and the work area is current again.
  void AfterEscapedPanel() {
    ResetScan();
    ResetWindows();
    console::SetWindow(kLeft, 1, kLeft + kWidth - 1, 50);
    console::ClrScr();
  }
  const TempDir& tmp() const { return tmp_; }

  // The lines written into the work area so far, right blanks removed, up to
  // the last line that is not empty.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (int y = 1; y <= 50; ++y) {
      std::string s = hc_->TextAt(kLeft, y, kWidth);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    }
    while (!out.empty() && out.back().empty()) out.pop_back();
    return out;
  }
  std::string Transcript() const {
    std::string all;
    for (const std::string& l : Lines()) all += l + "\n";
    return all;
  }

  // A file in the scanned tree (path relative to HP48, "/" separated).
  void HpFile(const std::string& relative, const std::string& bytes) { tmp_.Write("HP48/" + relative, bytes); }
  // An HP48 binary object of size bytes (at least 10).
  static std::string BinObject(size_t size, bool library = false) {
    std::string s = std::string("HPHP48-W") + (library ? "@+" : "\x9d-");
    s.resize(size, 'x');
    return s;
  }

  // The records of RU_Zedov as stored on the disk.
  std::vector<BibleRecord> StoredRecords() const {
    std::string bytes = tmp_.Read("VORLANE/" + BibleHostName());
    std::vector<BibleRecord> out(bytes.size() / sizeof(BibleRecord));
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(BibleRecord));
    return out;
  }
  // The host name the DOS layer gave RU_Zedov ("" when there is none).
  std::string BibleHostName() const {
    for (const char* n : {"RU_Zedov", "RU_ZEDOV", "ru_zedov"})
      if (tmp_.Exists(std::string("VORLANE/") + n)) return n;
    return "";
  }
  bool ScanListExists() const { return tmp_.Exists("VORLANE/LISTE_HP.$$$") || tmp_.Exists("VORLANE/liste_hp.$$$"); }

  static constexpr int kLeft = 28, kWidth = 51;

 private:
  TempDir tmp_;
  console::headless::HeadlessConsole* hc_ = nullptr;
};

// A record as the update builds it, for comparisons.
inline BibleRecord MadeRecord(const std::string& name, const std::string& catalogue, const std::string& id = "NEW",
                              const std::string& kind = "BIN", int32_t size = 0, uint32_t date = 0) {
  BibleRecord r;
  std::memset(&r, 0, sizeof r);
  SetFieldText(r.Name, PadRight(name, 12));
  SetFieldText(r.Catalogue, PadRight(catalogue, 8));
  SetFieldText(r.Author, std::string(8, '\0'));
  SetFieldText(r.Rating, std::string(2, '\0'));
  SetFieldText(r.Id, id);
  SetFieldText(r.State, PadRight(kind, 4));
  r.Size = size;
  r.Date = date;
  SetFieldText(r.Comment, std::string(192, '\0'));
  return r;
}

inline std::string NameOf(const BibleRecord& r) { return TrimRight(FieldText(r.Name)); }
inline std::string CatalogueOf(const BibleRecord& r) { return TrimRight(FieldText(r.Catalogue)); }
