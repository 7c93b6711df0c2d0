// Alt M: the catalogue update. Walks the listed folder's tree into the scan
// list, then creates RU_Zedov or appends a record for every HP48 file it does
// not hold yet, and lists on request the records whose file was not found.
#include <cstring>
#include <string>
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

// New records go to the disk 256 at a time, each block in one write. A
// block that does not go on the disk whole ends the program (a full disk),
// but first the catalogue is cut back to its last whole record, so that it
// never ends in a piece of one; the scan list goes with the exit.
class Appender {
 public:
  Appender(dos::File& bible, uint32_t& count) : bible_(bible), count_(count) { pending_.reserve(kBlock); }
  Appender(const Appender&) = delete;
  Appender& operator=(const Appender&) = delete;
  // CurrentRecord, after the last record; Flush puts the last block on the
  // disk.
  void Add() {
    pending_.push_back(CurrentRecord);
    if (pending_.size() == kBlock) Flush();
  }
  void Flush() {
    if (pending_.empty()) return;
    const auto n = static_cast<uint32_t>(pending_.size());
    uint32_t done = 0;
    int err = dos::Seek(bible_, count_);
    if (err == dos::Ok) err = dos::Write(bible_, pending_.data(), n, done);
    count_ += done;
    pending_.clear();
    if (err == dos::Ok && done == n) return;
    if (dos::Seek(bible_, count_) != dos::Ok || dos::Truncate(bible_) != dos::Ok)
      base::Fatal(dos::WriteFault, "cutting RU_Zedov back to its last record");
    base::Fatal(dos::DiskFull, "appending to RU_Zedov");
  }

 private:
  static constexpr size_t kBlock = 256;
  dos::File& bible_;
  uint32_t& count_;
  std::vector<BibleRecord> pending_;
};

// The files of the scan list by padded (Name, Catalogue), so that the
// merge holds what the tree has, never the catalogue: a record and a file
// are paired in order within their key (the k-th record of a key, in file
// order, with the k-th file of that key, in scan order), which is what
// matching each file with the first record of its key not matched yet
// gives. Per key: the files, the records paired so far, and a running
// count for the passes that follow.
class ScanKeys {
 public:
  struct Counts {
    uint32_t Files = 0, Records = 0, Seen = 0;
  };
  explicit ScanKeys(uint32_t expected) {
    size_t slots = 16;
    while (slots < size_t{expected} * 2) slots *= 2;
    slots_.assign(slots, Slot{});
  }
  // The counts of key, added when absent (add) or nullptr.
  Counts* Find(const std::string& key, bool add) {
    if (key.empty() || key.size() > sizeof(Slot::Key)) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t s = std::hash<std::string>{}(key)&mask;; s = (s + 1) & mask) {
      Slot& slot = slots_[s];
      if (slot.Len == key.size() && std::memcmp(slot.Key, key.data(), key.size()) == 0) return &slot.C;
      if (slot.Len == 0) {
        if (!add) return nullptr;
        slot.Len = static_cast<uint8_t>(key.size());
        std::memcpy(slot.Key, key.data(), key.size());
        return &slot.C;
      }
    }
  }
  void RestartCounts() {
    for (Slot& slot : slots_) slot.C.Seen = 0;
  }

 private:
  // A key is the padded name (12) and catalogue (8).
  struct Slot {
    char Key[20] = {};
    uint8_t Len = 0;  // 0: free
    Counts C;
  };
  std::vector<Slot> slots_;
};

// The keys of the scan list, and for each how many of the catalogue's
// records it pairs.
void PairRecords(dos::File& list, OpenBible& bible, uint32_t oldCount, ScanKeys& keys) {
  for (uint32_t i = 1; i <= ScanCount; ++i) {
    ScanEntry e;
    ReadScanEntry(list, e);
    if (ScanKeys::Counts* c = keys.Find(MatchKey(e), true)) ++c->Files;
  }
  dos::Seek(list, 0);
  for (RecordPass pass(bible, 1, oldCount); const BibleRecord* record = pass.Next();) {
    ScanKeys::Counts* c = keys.Find(MatchKey(*record), false);
    if (c && c->Records < c->Files) ++c->Records;
  }
}

void CreateCatalogue(dos::File& list, dos::File& bible, uint32_t& count) {
  Appender append(bible, count);
  for (uint32_t i = 1; i <= ScanCount; ++i) {
    ScanEntry e;
    ReadScanEntry(list, e);
    BuildRecord(e);
    console::GotoXY(1, console::WhereY());
    Write(base::Cp("       Fichier n°") + RightJustified(i, 4));
    append.Add();
  }
  append.Flush();
}

// Files beyond the records their key pairs are new.
void MergeCatalogue(dos::File& list, dos::File& bible, ScanKeys& keys, uint32_t& count) {
  const std::string total = std::to_string(ScanCount);
  keys.RestartCounts();
  Appender append(bible, count);
  for (uint32_t i = 1; i <= ScanCount; ++i) {
    ScanEntry e;
    ReadScanEntry(list, e);
    console::GotoXY(1, console::WhereY());
    Write("  Recherche fichier " + std::to_string(i) + "/" + total + " = " + FieldText(e.Name));
    console::ClrEol();
    ScanKeys::Counts* c = keys.Find(MatchKey(e), false);
    if (c && c->Seen++ < c->Records) continue;
    BuildRecord(e);
    append.Add();
  }
  append.Flush();
}

// The records of the catalogue as it was before beyond the files their key
// pairs, read again in file order.
void ListMissing(OpenBible& bible, uint32_t oldCount, ScanKeys& keys) {
  WriteLn(base::Cp("  -> Fichiers non retrouvés sur DISQUE :"));
  keys.RestartCounts();
  BibleRecord last = CurrentRecord;
  {
    for (RecordPass pass(bible, 1, oldCount); const BibleRecord* record = pass.Next();) {
      ScanKeys::Counts* c = keys.Find(MatchKey(*record), false);
      if (c && c->Seen++ < c->Files) continue;
      last = *record;
      WriteLn(base::Cp("     fiche n°") + RightJustified(pass.Number(), 4) + " = " +
              PadRight(FieldText(record->Name), 12) + " ds " + FieldText(record->Catalogue));
    }
  }
  // The record in memory is the last one listed, as when each is shown.
  CurrentRecord = last;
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
  ScanKeys keys(ScanCount);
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
    PairRecords(list, bible, oldCount, keys);
    MergeCatalogue(list, bible.F, keys, bible.Count);
  }

  WriteLn();
  WriteLn("  -> Ajout de " + std::to_string(bible.Count - oldCount) + " fichiers");
  uint8_t answer = Ask("  Chercher les fichiers MANQUANTS ? (O/N)", true, "NOno");
  if (answer == 'O' || answer == 'o') ListMissing(bible, oldCount, keys);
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
