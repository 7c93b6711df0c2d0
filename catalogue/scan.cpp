#include "catalogue/scan.h"

#include <cstring>
#include <set>
#include <vector>

#include "catalogue/record.h"
#include "console/console.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/text.h"

uint32_t ScanCount = 0;
uint64_t ScanBytes = 0;
bool ScanFailed = false;
dos::File ScanList;

namespace {

// Folders already walked by this walk, so that a link back up the tree
// cannot make it endless.
std::set<dos::FolderId> Walked;

constexpr uint8_t kBranch = 0xB3, kTee = 0xC3, kCorner = 0xC0, kDash = 0xC4;

// False when the entry could not be written: code 11 is shown, once, and
// the walk stops.
bool AppendEntry(const std::string& path, const dos::WalkEntry& rec, const HpHeader& header) {
  ScanEntry entry;
  std::memset(&entry, 0, sizeof entry);
  SetFieldText(entry.Path, path);
  SetFieldText(entry.Name, rec.Name);
  entry.Size = rec.Size;
  entry.Date = rec.Time;
  entry.IsLibrary = header.IsLibrary;
  SetFieldText(entry.Kind, header.Kind == HpKind::Ascii ? "ASC" : "BIN");
  uint32_t done = 0;
  if (dos::Write(ScanList, &entry, 1, done) == dos::Ok && done == 1) return true;
  ScanFailed = true;
  ShowError(ErrorCode::DiskFull);
  return false;
}

// The folder's own files and the names of its subfolders, in search order.
void WalkEntries(dos::FolderWalk& walk, const std::string& path, int depth, ScanCounters& counters,
                 std::vector<std::string>& subfolders, uint32_t& count, uint64_t& bytes) {
  dos::WalkEntry e;
  // Only a file that begins as an HP48 file is described (its size and
  // time): the others cost their open, read and close alone.
  auto isObject = [](const uint8_t* head, uint32_t n) { return RecognizeHeader(head, n).Kind != HpKind::None; };
  while (!ScanFailed && dos::NextWalkEntry(walk, e, 10, isObject)) {
    if (e.IsDir) {
      if (!e.Name.empty() && e.Name[0] != '.') {
        subfolders.push_back(e.Name);
        ++counters[depth];
      }
      continue;
    }
    HpHeader header = e.Described ? RecognizeHeader(e.Head, e.HeadLen) : HpHeader{};
    if (header.Kind != HpKind::None && AppendEntry(path, e, header)) {
      ++count;
      bytes += static_cast<uint32_t>(e.Size);
    }
  }
}

}  // namespace

void ResetScan() {
  ScanCount = 0;
  ScanBytes = 0;
  ScanFailed = false;
  dos::Close(ScanList);
  Walked.clear();
}

std::string JoinPath(const std::string& path, const std::string& name) {
  if (!path.empty() && path.back() == '\\') return path + name;
  return path + "\\" + name;
}

std::string RightJustified(int64_t n, int width) {
  std::string digits = std::to_string(n);
  if (static_cast<int>(digits.size()) >= width) return digits;
  return std::string(static_cast<size_t>(width) - digits.size(), ' ') + digits;
}

HpHeader RecognizeHeader(const uint8_t* bytes, uint32_t count) {
  HpHeader h;
  if (count != 10) return h;
  if (std::memcmp(bytes, "%%HP", 4) == 0)
    h.Kind = HpKind::Ascii;
  else if (std::memcmp(bytes, "HPHP", 4) == 0)
    h.Kind = HpKind::Binary;
  else
    return h;
  h.IsLibrary = bytes[8] == '@' && bytes[9] == '+' ? 1 : 0;
  return h;
}

HpHeader ExamineFile(const std::string& dosPath) {
  dos::File f;
  // Reading only: a read-only HP48 file is catalogued like any other.
  if (dos::Open(f, dosPath, dos::Mode::Read) != dos::Ok) return {};
  uint32_t length = 0;
  if (int err = dos::FileSize(f, length); err != dos::Ok) base::Fatal(err, "length of a scanned file");
  if (length == 0) return {};
  uint8_t header[10] = {};
  uint32_t done = 0;
  if (dos::Read(f, header, sizeof header, done) != dos::Ok) return {};
  return RecognizeHeader(header, done);
}

std::string TreePrefix(int depth, const ScanCounters& counters) {
  std::string out;
  for (int i = 0; i < depth && i < kScanDepths; ++i) {
    bool more = counters[i] > 1;
    if (i < depth - 1) {
      out += more ? std::string{static_cast<char>(kBranch), ' ', ' '} : std::string("   ");
    } else {
      out += static_cast<char>(more ? kTee : kCorner);
      out += std::string(2, static_cast<char>(kDash));
    }
  }
  return out;
}

void WriteTreeLine(const std::string& path, int depth, const ScanCounters& counters, uint32_t count, uint64_t bytes) {
  console::Write(TreePrefix(depth, counters));
  console::Write(FileNameOfPath(path));
  console::GotoXY(24, console::WhereY());
  console::Write(RightJustified(count, 4) + " " + RightJustified(bytes / 1024, 8) + " Ko");
  console::WriteLn();
}

void ScanFolder(const std::string& path, int depth, ScanCounters counters) {
  if (ScanFailed) return;
  std::vector<std::string> subfolders;
  uint32_t count = 0;
  uint64_t bytes = 0;
  // Deeper folders, paths the scan list cannot hold and folders seen before
  // (a link back up the tree would make the walk endless) are shown but not
  // walked; one that cannot be opened has nothing in it.
  if (depth < kScanDepths && path.size() <= kScanPathMax) {
    dos::FolderWalk walk;
    dos::FolderId id;
    bool opened = dos::OpenFolderWalk(walk, path, dos::Directory, id) == dos::Ok;
    if (!opened || Walked.insert(id).second) {
      counters[depth] = 0;
      if (opened) WalkEntries(walk, path, depth, counters, subfolders, count, bytes);
    }
  }
  ScanCount += count;
  ScanBytes += bytes;
  if (ScanFailed) return;
  WriteTreeLine(path, depth, counters, count, bytes);
  for (const std::string& name : subfolders) {
    ScanFolder(JoinPath(path, name), depth + 1, counters);
    --counters[depth];
  }
}
