#include "shell/folder_list.h"

#include <algorithm>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "transfer/protocols.h"

std::vector<FolderEntry> FolderEntries;
uint16_t EntryCount = 0;
int16_t CurrentEntry = 1;
int8_t CursorRow = 1;

namespace {

constexpr uint8_t kPanelAttr = 0x17;
constexpr uint8_t kLineAttr = 0x47, kMarkedAttr = 0x74, kHighlightAttr = 0x4F;
constexpr uint8_t kSearchMask = 0x31;  // read-only, folder, archive
constexpr uint32_t kBibleRecordSize = 244;

// A root folder is held as its drive letter and colon: "C:\" becomes "C:".
std::string RootCut(const std::string& folder) { return folder.size() == 3 ? folder.substr(0, 2) : folder; }

std::string RightAligned(const std::string& s, size_t width) {
  return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

int64_t FreeBytesOf(const std::string& folder) {
  // A folder without a drive letter ("\" from a hand-written SET PATH) lies
  // on the current drive.
  if (folder.size() < 2 || folder[1] != ':') return dos::DiskFree(0);
  // Lower-case drive letters name the same drive.
  int letter = static_cast<unsigned char>(folder[0]);
  if (letter >= 'a' && letter <= 'z') letter -= 32;
  int drive = letter - 64;
  return drive >= 1 ? dos::DiskFree(drive) : -1;
}

bool IsMarked(const std::string& line) {
  if (line.empty()) return false;
  std::string name = MarkedName(line);
  for (int i = 0; i < MarkedCount; ++i)
    if (MarkedFiles[i].FileName == name) return true;
  return false;
}

int64_t ReadFolderEntries() {
  FolderEntries.clear();
  EntryCount = 0;
  // 64 bits: a folder of large files must not wrap the kilobyte total.
  int64_t total = 0;
  dos::SearchRec rec;
  // "\" alone (the root of the current drive) takes no second backslash.
  const std::string& folder = AppSettings.CurrentFolder;
  std::string pattern = folder == "\\" ? "\\*.*" : folder + "\\*.*";
  int rc = dos::FindFirst(pattern, kSearchMask, rec);
  while (rc == dos::Ok && EntryCount < kMaxFolderEntries) {
    FolderEntries.push_back(FolderEntry{rec.Attr, rec.Size, Cut(rec.Name, 12)});
    total += rec.Size;
    ++EntryCount;
    if (EntryCount < kMaxFolderEntries) rc = dos::FindNext(rec);
  }
  dos::FindClose(rec);
  return total;
}

// The folder above folder, as a path to make current: "D:\A\B" gives
// "D:\A", "D:\A" gives the root "D:\"; empty at a root.
std::string ParentOf(const std::string& folder) {
  size_t cut = folder.find_last_of('\\');
  if (cut == std::string::npos) return {};
  std::string up = folder.substr(0, cut == 0 || (cut == 2 && folder[1] == ':') ? cut + 1 : cut);
  return up == folder ? std::string() : up;
}

// The folder shown was removed, and ".." with it: the nearest folder above
// it that still exists becomes current, so the user is never stuck in a
// folder that is gone.
int ChangeToNearestAbove(const std::string& folder) {
  for (std::string up = ParentOf(folder); !up.empty(); up = ParentOf(up))
    if (dos::ChangeFolder(up) == dos::Ok) return dos::Ok;
  return dos::PathNotFound;
}

}  // namespace

int ListRows() { return AppSettings.ScreenLines - 2; }

std::string CatalogueLine() {
  dos::File f;
  if (dos::Open(f, AppSettings.StartFolder + "\\RU_Zedov", dos::Mode::Read, kBibleRecordSize) != dos::Ok)
    return base::Cp(" Pas de BIBLE HP");
  uint32_t records = 0;
  dos::FileSize(f, records);
  dos::Close(f);
  return RightAligned(std::to_string(records), 5) + " fichiers dans la Bible";
}

std::string TransferLine() {
  const TransferSettings t = TransferSettingsOf(AppSettings);
  return " Transfert : " + t.PortText + " " + t.SpeedText + " " + t.ProtocolText;
}

void DrawStatusPanel() {
  SelectWindow(kInfoSlot, 0);
  console::SetAttr(kPanelAttr);
  console::ClrScr();
  AppSettings.CurrentFolder = RootCut(AppSettings.CurrentFolder);
  int64_t total = ReadFolderEntries();

  // Long texts run on into the next row and scroll the panel, as ordinary
  // text output in a window does.
  console::WriteLn(CatalogueLine());
  console::Write(" Chemin " + AppSettings.CurrentFolder);
  console::ClrEol();
  console::WriteLn();
  console::Write(std::string(" ") + std::to_string(EntryCount) + " fichiers : " + std::to_string(total / 1024) + " Ko");
  console::ClrEol();
  console::WriteLn();
  int64_t free = FreeBytesOf(AppSettings.CurrentFolder);
  console::WriteLn(" Octets libres : " + std::to_string(free / 1024) + " Ko");
  console::Write(TransferLine());
}

std::string FormatEntryLine(int n) {
  if (EntryCount == 0) return "Aucun fichier";
  // n below 1 can follow a re-read that found entries after an empty list.
  if (n < 1 || n > EntryCount) return "";
  const FolderEntry& e = FolderEntries[n - 1];
  size_t dot = e.Name.find('.');
  std::string base, ext;
  if (dot != std::string::npos && dot > 0) {
    base = e.Name.substr(0, std::min<size_t>(dot, 8));
    ext = e.Name.substr(dot + 1, 3);
  } else {
    base = Cut(e.Name, 8);
  }
  std::string text = base + std::string(8 - base.size(), ' ') + "." + ext + std::string(3 - ext.size(), ' ');
  if (e.Attributes & dos::Directory)
    text += "<DIR>";
  else
    text += NumberText(e.Size);
  return Cut(text, 20);
}

std::string MarkedName(const std::string& line) {
  size_t blank = line.find(' ');
  size_t p = blank == std::string::npos ? 0 : blank + 1;  // 1-based, 0: none
  if (p > 8 || (p == 0 && !line.empty())) return line.substr(0, 12);
  std::string base = p >= 1 ? line.substr(0, p - 1) : "";
  std::string ext = line.size() > 9 ? line.substr(9, 3) : "";
  return base + "." + ext;
}

void DrawListLine(int n, bool highlighted) {
  std::string line = FormatEntryLine(n);
  if (highlighted) {
    console::SetAttr(kHighlightAttr);
    console::GotoXY(1, CursorRow);
    console::Write(" " + line);
    console::ClrEol();
    console::GotoXY(1, CursorRow);
    return;
  }
  console::SetAttr(IsMarked(line) ? kMarkedAttr : kLineAttr);
  console::Write(" " + line);
  console::ClrEol();
}

bool EnterFolder() {
  if (CurrentEntry < 1 || CurrentEntry > EntryCount) return false;
  console::Click(500, 10);
  const FolderEntry& e = FolderEntries[CurrentEntry - 1];
  // A SET PATH of "\" alone: the first folder entered only turns it into the
  // full root path of the current drive (the name is not appended), and from
  // then on CurrentFolder is a full path.
  if (AppSettings.CurrentFolder != "\\") AppSettings.CurrentFolder = Cut(AppSettings.CurrentFolder + "\\" + e.Name, 79);
  int rc = dos::ChangeFolder(AppSettings.CurrentFolder);
  if (rc != dos::Ok && e.Name == "..") rc = ChangeToNearestAbove(dos::CurrentFolder());
  // Whatever happened, the panel must name the folder that is current.
  AppSettings.CurrentFolder = Cut(dos::CurrentFolder(), 79);
  if (rc != dos::Ok) {
    ShowError(ErrorCode::NoSuchFolder);
    return false;
  }
  DrawStatusPanel();
  return true;
}

bool MarkEntry() {
  if (EntryCount == 0 || CurrentEntry < 1 || CurrentEntry > EntryCount || MarkedCount >= kMaxMarkedFiles) return false;
  MarkedFile& slot = MarkedFiles[MarkedCount];
  slot.Folder = RootCut(AppSettings.CurrentFolder);
  slot.FileName = MarkedName(FormatEntryLine(CurrentEntry));
  ++MarkedCount;
  console::Click(100, 15);
  return true;
}

void ClearMarks() {
  for (MarkedFile& m : MarkedFiles) m = MarkedFile{};
  MarkedCount = 0;
  console::ClrScr();
}

void ResetFolderList() {
  FolderEntries.clear();
  EntryCount = 0;
  CurrentEntry = 1;
  CursorRow = 1;
  for (MarkedFile& m : MarkedFiles) m = MarkedFile{};
  MarkedCount = 0;
}
