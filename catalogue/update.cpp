// Alt M: the catalogue update. Walks the listed folder's tree into the scan
// list, then creates RU_Zedov or appends a record for every HP48 file it does
// not hold yet, and lists on request the records whose file was not found.
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogue/commands.h"
#include "catalogue/record.h"
#include "catalogue/scan.h"
#include "screen/command_key.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"

namespace {

using console::Write;
using console::WriteLn;

std::string ScanListPath() { return AppSettings.StartFolder + "\\LISTE_HP.$$$"; }

void WriteBanner() {
  // A SET PATH written as a host path ("/home/ana/hp48") has no drive
  // letter of its own: the banner names the drive it lies on.
  std::string drive(1, dos::DriveLetterOf(AppSettings.CurrentFolder));
  WriteLn();
  WriteLn(base::Cp("        ╔══════════════════╗ "));
  WriteLn(base::Cp("        ║ ░▒▓ RU Zedov ▓▒░ ║█"));
  WriteLn(base::Cp("        ╟──────────────────╢█"));
  WriteLn(base::Cp("        ║  ->  Analyse ") + drive + base::Cp(":  ║█"));
  WriteLn(base::Cp("        ╚══════════════════╝█"));
  WriteLn(base::Cp("         ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀"));
  WriteLn();
}

// Asks until one of the accepted keys comes; each refused key asks again on
// a new line.
uint8_t Ask(const std::string& question, bool lineAfter, const std::string& accepted) {
  for (bool first = true;; first = false) {
    if (!first && !lineAfter) WriteLn();
    Write(question);
    if (lineAfter) WriteLn();
    uint8_t key = ReadCommandKey();
    if (accepted.find(static_cast<char>(key)) != std::string::npos) return key;
  }
}

// The padded key a scanned file and a record are matched on.
std::string MatchKey(const std::string& name, const std::string& catalogue) {
  return PadRight(name, 12) + PadRight(catalogue, 8);
}
std::string MatchKey(const BibleRecord& r) { return MatchKey(FieldText(r.Name), FieldText(r.Catalogue)); }
std::string MatchKey(const ScanEntry& e) { return MatchKey(FieldText(e.Name), FileNameOfPath(FieldText(e.Path))); }

void BuildRecord(const ScanEntry& e) {
  std::memset(&CurrentRecord, 0, sizeof CurrentRecord);
  SetFieldText(CurrentRecord.Name, PadRight(FieldText(e.Name), 12));
  SetFieldText(CurrentRecord.Catalogue, PadRight(FileNameOfPath(FieldText(e.Path)), 8));
  SetFieldText(CurrentRecord.Author, RepeatChar('\0', 8));
  SetFieldText(CurrentRecord.Rating, RepeatChar('\0', 2));
  SetFieldText(CurrentRecord.Id, e.IsLibrary == 1 ? "LIB" : "NEW");
  SetFieldText(CurrentRecord.State, PadRight(FieldText(e.Kind), 4));
  CurrentRecord.Size = e.Size;
  CurrentRecord.Date = e.Date;
  SetFieldText(CurrentRecord.Comment, RepeatChar('\0', 192));
}

void ReadScanEntry(dos::File& list, ScanEntry& e) {
  uint32_t done = 0;
  int err = dos::Read(list, &e, 1, done);
  if (err != dos::Ok || done != 1) base::Fatal(err != dos::Ok ? err : dos::ReadFault, "reading LISTE_HP.$$$");
}

// A record that does not go on the disk whole ends the program (a full
// disk), but first the catalogue is cut back to its last whole record, so
// that it never ends in a piece of one; the scan list goes with the exit.
void Append(dos::File& bible, uint32_t& count) {
  if (AppendBibleRecord(bible, count)) {
    ++count;
    return;
  }
  if (dos::Seek(bible, count) != dos::Ok || dos::Truncate(bible) != dos::Ok)
    base::Fatal(dos::WriteFault, "cutting RU_Zedov back to its last record");
  base::Fatal(dos::DiskFull, "appending to RU_Zedov");
}

// One update's view of the catalogue as it was before: its records, read
// once, the records matched so far, and for each padded (Name, Catalogue)
// the numbers of the records not matched yet, in file order.
struct OldCatalogue {
  std::vector<BibleRecord> Records;
  std::vector<bool> FoundOnDisk;  // index j - 1 for record j
  std::unordered_map<std::string, std::deque<uint32_t>> Unmatched;

  void Load(OpenBible& bible, uint32_t count) {
    Records.reserve(count);
    for (RecordPass pass(bible, 1, count); const BibleRecord* record = pass.Next();) {
      Records.push_back(*record);
      Unmatched[MatchKey(*record)].push_back(pass.Number());
    }
    FoundOnDisk.assign(count, false);
  }
  // The first record in file order not matched yet with the entry's key:
  // the one a pass over the records from the first would find.
  bool Match(const ScanEntry& e) {
    auto it = Unmatched.find(MatchKey(e));
    if (it == Unmatched.end() || it->second.empty()) return false;
    FoundOnDisk[it->second.front() - 1u] = true;
    it->second.pop_front();
    return true;
  }
};

void CreateCatalogue(dos::File& list, dos::File& bible, uint32_t& count) {
  for (uint32_t i = 1; i <= ScanCount; ++i) {
    ScanEntry e;
    ReadScanEntry(list, e);
    BuildRecord(e);
    console::GotoXY(1, console::WhereY());
    Write(base::Cp("       Fichier n°") + RightJustified(i, 4));
    Append(bible, count);
  }
}

void MergeCatalogue(dos::File& list, dos::File& bible, OldCatalogue& old, uint32_t& count) {
  const std::string total = std::to_string(ScanCount);
  for (uint32_t i = 1; i <= ScanCount; ++i) {
    ScanEntry e;
    ReadScanEntry(list, e);
    console::GotoXY(1, console::WhereY());
    Write("  Recherche fichier " + std::to_string(i) + "/" + total + " = " + FieldText(e.Name));
    console::ClrEol();
    if (old.Match(e)) continue;
    BuildRecord(e);
    Append(bible, count);
  }
}

void ListMissing(const OldCatalogue& old) {
  WriteLn(base::Cp("  -> Fichiers non retrouvés sur DISQUE :"));
  for (size_t j = 1; j <= old.Records.size(); ++j) {
    if (old.FoundOnDisk[j - 1]) continue;
    CurrentRecord = old.Records[j - 1];
    WriteLn(base::Cp("     fiche n°") + RightJustified(static_cast<int64_t>(j), 4) + " = " +
            PadRight(FieldText(CurrentRecord.Name), 12) + " ds " + FieldText(CurrentRecord.Catalogue));
  }
}

// Steps after the user said yes: the catalogue brought up to date, the
// missing files listed on request. False when the catalogue could not be
// written at all.
bool BringUpToDate() {
  WriteLn();
  WriteLn("  -> MAJ de la Bible HP ...");
  dos::File list;
  if (int err = dos::Open(list, ScanListPath(), dos::Mode::Read, kScanEntrySize); err != dos::Ok)
    base::Fatal(err, "opening LISTE_HP.$$$");
  dos::SetReadBuffer(list, 512 * kScanEntrySize);

  // Any file of that name is the catalogue: one that cannot be opened is
  // reported below, never replaced by a new one.
  dos::SearchRec found;
  bool exists = dos::FindFirst(BiblePath(), 0, found) == dos::Ok;
  dos::FindClose(found);

  OpenBible bible;
  OldCatalogue old;
  uint32_t oldCount = 0;
  if (!exists) {
    WriteLn(base::Cp("  -> Création de la BIBLE."));
    if (dos::Create(bible.F, BiblePath(), kBibleRecordSize) != dos::Ok) {
      ShowError(ErrorCode::WriteProtected);
      return false;
    }
    CreateCatalogue(list, bible.F, bible.Count);
  } else {
    // A catalogue that cannot be opened for writing is left as it is.
    if (!OpenCatalogue(bible) || bible.ReadOnly) {
      ShowError(ErrorCode::WriteProtected);
      return false;
    }
    oldCount = bible.Count;
    WriteLn("  -> Nb de fichiers ds la Bible : " + std::to_string(oldCount));
    old.Load(bible, oldCount);
    MergeCatalogue(list, bible.F, old, bible.Count);
  }

  WriteLn();
  WriteLn("  -> Ajout de " + std::to_string(bible.Count - oldCount) + " fichiers");
  uint8_t answer = Ask("  Chercher les fichiers MANQUANTS ? (O/N)", true, "NOno");
  if (answer == 'O' || answer == 'o') ListMissing(old);
  WriteLn("  -> " + std::to_string(bible.Count) + " fichiers dans la Bible.");
  dos::Close(bible.F);
  dos::Close(list);
  if (dos::Erase(ScanListPath()) != dos::Ok) ShowError(ErrorCode::NoAccess);
  return true;
}

// The scan list never outlives the update: it is removed on each way out,
// and by the exit of the program if that comes first.
void DropScanList() {
  dos::Close(ScanList);
  if (int err = dos::Erase(ScanListPath()); err != dos::Ok && err != dos::FileNotFound)
    base::Fatal(err, "erasing LISTE_HP.$$$");
}

}  // namespace

void UpdateBible() {
  console::SetAttr(0x2E);
  console::ClrScr();
  PadChar = 0;  // new records and the match keys are padded with character 0
  ResetScan();
  WriteBanner();

  if (dos::Create(ScanList, ScanListPath(), kScanEntrySize) != dos::Ok) {
    ShowError(ErrorCode::WriteProtected);
    return;
  }
  dos::EraseAtExit(ScanList);
  ScanFolder(AppSettings.CurrentFolder, 0, ScanCounters{});
  if (ScanFailed) {
    // A full disk: the scan stopped at its first lost entry, after one
    // panel; the catalogue is not touched.
    DropScanList();
    return;
  }
  WriteLn();
  dos::Close(ScanList);
  WriteLn(" Total des fichiers : " + RightJustified(ScanCount, 5) + " " + RightJustified(ScanBytes / 1024, 8) + " Ko");

  WriteLn();
  uint8_t answer = Ask(base::Cp("  Mise à jour de la Bible HP ? (O/N)"), false, "\x1bNOno");
  if (answer != 'O' && answer != 'o') {
    DropScanList();
    return;
  }
  if (!BringUpToDate()) {
    DropScanList();
    return;
  }
  WaitKey();
}
