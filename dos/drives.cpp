// Drive letters mapped onto host folders, each with its own current folder,
// and DOS paths resolved onto host paths.
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

#include "dos/internal.h"
#include "dos/name_list.h"

namespace dos {
namespace {

// Indexes are 0 for A to 25 for Z, so Current starts at C; the public drive numbers are one
// higher, with 0 for the current drive.
struct DriveTable {
  bool Ready = false;
  std::array<std::string, 26> Root;  // host folder, empty when not mapped
  // The current folder of each drive, as host names below its root: it stays
  // right when aliases of a folder change with the folder's content.
  std::array<std::vector<std::string>, 26> Cwd;
  int Current = 2;
};

// The table as it stands, without filling it. InitDrives must use this one: through Table it would
// call itself without end while Ready is false.
DriveTable& RawTable() {
  static DriveTable t;
  return t;
}

DriveTable& Table() {
  if (!RawTable().Ready) InitDrives();
  return RawTable();
}

bool IsSep(char c) { return c == '\\' || c == '/'; }

// Works on the text alone, links not followed: "/home/../srv/" gives {"srv"}. A ".." at the top is
// dropped, and "/" gives an empty list.
std::vector<std::string> SplitHost(std::string_view path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view c = path.substr(i, j - i);
    if (c == "..") {
      if (!out.empty()) out.pop_back();
    } else if (!c.empty() && c != ".") {
      out.emplace_back(c);
    }
    i = j + 1;
  }
  return out;
}

// Joins the drive's root and the first count components; a count of 0 gives the root itself.
std::string HostOf(int drive, const std::vector<std::string>& comps, size_t count) {
  std::string p = RawTable().Root[drive];
  for (size_t i = 0; i < count && i < comps.size(); ++i) p = detail::JoinHost(p, comps[i]);
  return p;
}

std::string HostOf(int drive, const std::vector<std::string>& comps) { return HostOf(drive, comps, comps.size()); }

std::string WorkingDirectory() {
  std::vector<char> buf(PATH_MAX);
  if (!getcwd(buf.data(), buf.size())) return "/";
  return buf.data();
}

// Index of a drive number (0 current, 1 A ...) or -1 when it is not mapped.
int DriveIndex(int drive) {
  DriveTable& t = Table();
  int i = drive == 0 ? t.Current : drive - 1;
  if (i < 0 || i >= 26 || t.Root[i].empty()) return -1;
  return i;
}

// One step of a path from the folder comps.
int Step(int drive, std::vector<std::string>& comps, std::string_view part) {
  std::string n = NormalizeDosName(part);
  if (n.empty() || n == ".") return Ok;
  if (n == "..") {
    // Above the root there is nothing to go to: ".." there is an error, not a step that stays in
    // place.
    if (comps.empty()) return PathNotFound;
    comps.pop_back();
    return Ok;
  }
  std::shared_ptr<const detail::FolderIndex> names;
  if (detail::FolderNames(HostOf(drive, comps), names) != Ok) return PathNotFound;
  int i = detail::Lookup(*names, part);
  if (i < 0 || !names->Names->IsDir(i)) return PathNotFound;
  // The host's own spelling is kept, not the one typed, so that HostOf can build a real path from
  // comps.
  comps.emplace_back(names->Names->Host(i));
  return Ok;
}

// The 8.3 name of a host entry in a host folder (as it would be if it were
// there, when it is not).
std::string DosNameIn(const std::string& folder, const std::string& host) {
  std::shared_ptr<const detail::FolderIndex> index;
  detail::NameList names;
  if (detail::FolderNames(folder, index) == Ok) {
    if (int i = index->Names->FindHost(host); i >= 0) return std::string(index->Names->Dos(i));
    for (size_t i = 0; i < index->Names->size(); ++i) names.Add(index->Names->Host(i), index->Names->IsDir(i));
  }
  // An alias depends on the other names in the folder, so the missing name is put among them, as a
  // folder, and the whole list is sorted and named afresh.
  names.Add(host, true);
  names.SortByHost();
  detail::AssignDosNames(names, nullptr);
  int i = names.FindHost(host);
  return i >= 0 ? std::string(names.Dos(i)) : host;
}

// The drive whose root is the longest one the components of a host path
// begin with (-1: none); length gets that root's number of components.
template <class Component>
int LongestRootDrive(const std::vector<Component>& comps, size_t& length) {
  const DriveTable& t = RawTable();
  int best = -1;
  for (int i = 0; i < 26; ++i) {
    if (t.Root[i].empty()) continue;
    std::vector<std::string> root = SplitHost(t.Root[i]);
    if (root.size() > comps.size() || (best >= 0 && root.size() <= length)) continue;
    if (!std::equal(root.begin(), root.end(), comps.begin())) continue;
    best = i;
    length = root.size();
  }
  return best;
}

// The drive whose root is the longest one holding the host path; rest gets
// the components below it.
int DriveHolding(const std::vector<std::string>& comps, std::vector<std::string>& rest) {
  size_t length = 0;
  const int best = LongestRootDrive(comps, length);
  if (best >= 0) rest.assign(comps.begin() + static_cast<std::ptrdiff_t>(length), comps.end());
  return best;
}

// A path that begins with "/" and no drive is a host path, as written in
// a settings file by a Linux user: it lies on the drive with the longest
// root it starts with. skip gets the number of components of that root.
int HostDrive(const std::vector<std::string_view>& parts, size_t& skip) { return LongestRootDrive(parts, skip); }

}  // namespace

void InitDrives() {
  detail::ForgetFolders();
  DriveTable& t = RawTable();
  t = DriveTable{};
  t.Ready = true;
  for (int i = 0; i < 26; ++i) {
    std::string var = std::string("VORLANE_DRIVE_") + static_cast<char>('A' + i);
    const char* v = std::getenv(var.c_str());
    // C is "/" only when its variable is not set; a variable set to nothing leaves the drive
    // unmapped.
    std::string src = v ? v : (i == 2 ? "/" : "");
    if (src.empty()) continue;
    // Roots are stored absolute and free of links, the form getcwd also gives, so that the two can
    // be compared component by component.
    char* real = realpath(src.c_str(), nullptr);
    if (!real) continue;
    struct stat st {};
    if (stat(real, &st) == 0 && S_ISDIR(st.st_mode)) t.Root[i] = real;
    std::free(real);
  }
  std::vector<std::string> rest;
  int d = DriveHolding(SplitHost(WorkingDirectory()), rest);
  if (d >= 0) {
    t.Current = d;
    t.Cwd[d] = rest;
    return;
  }
  // The working directory lies on no drive: the first mapped one is taken, C before A and B. With
  // none mapped, Current stays at C, whose empty root makes DriveIndex give -1.
  for (int i : {2, 0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25}) {
    if (!t.Root[i].empty()) {
      t.Current = i;
      return;
    }
  }
}

char CurrentDrive() { return static_cast<char>('A' + Table().Current); }

bool DriveExists(char letter) {
  int i = detail::Upper(static_cast<uint8_t>(letter)) - 'A';
  return i >= 0 && i < 26 && !Table().Root[i].empty();
}

std::string CurrentFolder() { return CurrentFolderOf(0); }

std::string CurrentFolderOf(int drive) {
  int i = DriveIndex(drive);
  if (i < 0) return {};
  return detail::DosFolderName(i, Table().Cwd[i]);
}

int ChangeFolder(std::string_view path) {
  if (path.empty()) return Ok;
  detail::Resolved r;
  if (int e = detail::ResolveFolder(path, r); e != Ok) return e;
  // The folder must be open to both listing and passing through. The table is changed only after
  // this, so a failed call leaves drive and folder as they were.
  if (access(r.HostFolder.c_str(), R_OK | X_OK) != 0) return PathNotFound;
  DriveTable& t = Table();
  t.Cwd[r.Drive] = r.Folder;
  t.Current = r.Drive;
  return Ok;
}

int64_t DiskFree(int drive) {
  int i = DriveIndex(drive);
  if (i < 0) return -1;
  struct statvfs vfs {};
  // The root is asked when the current folder cannot be, for instance because it was removed
  // meanwhile.
  if (statvfs(HostOf(i, Table().Cwd[i]).c_str(), &vfs) != 0 && statvfs(Table().Root[i].c_str(), &vfs) != 0) return -1;
  // The product saturates at INT64_MAX instead of wrapping.
  if (vfs.f_frsize != 0 && vfs.f_bavail > static_cast<uint64_t>(INT64_MAX) / vfs.f_frsize) return INT64_MAX;
  return static_cast<int64_t>(static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize);
}

uint32_t ClusterSize(int drive) {
  int i = DriveIndex(drive);
  if (i < 0) return 0;
  struct statvfs vfs {};
  if (statvfs(HostOf(i, Table().Cwd[i]).c_str(), &vfs) != 0 && statvfs(Table().Root[i].c_str(), &vfs) != 0) return 0;
  return vfs.f_bsize > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(vfs.f_bsize);
}

std::optional<std::string> HostPath(std::string_view dosPath) {
  detail::Resolved r;
  if (detail::Resolve(dosPath, r) != Ok) return std::nullopt;
  if (r.Leaf.empty()) return r.HostFolder;
  if (r.Found) return detail::JoinHost(r.HostFolder, r.LeafHost);
  // A new name keeps the case it was given in; only its trailing blanks and full stop go, and its
  // CP437 bytes become UTF-8.
  return detail::JoinHost(r.HostFolder, detail::Cp437ToUtf8(NormalizeDosName(r.Leaf)));
}

std::optional<std::string> DosPathOfHost(std::string_view hostPath) {
  // Called only to have the mapping filled: DriveHolding reads the raw table.
  Table();
  std::string abs(hostPath);
  if (abs.empty() || abs[0] != '/') abs = WorkingDirectory() + "/" + abs;
  std::vector<std::string> rest;
  int d = DriveHolding(SplitHost(abs), rest);
  if (d < 0) {
    // The path as written may reach a mapped folder through a link, so it is tried again with
    // links followed; this works only for a path that exists.
    char* real = realpath(abs.c_str(), nullptr);
    if (real) {
      d = DriveHolding(SplitHost(real), rest);
      std::free(real);
    }
  }
  if (d < 0) return std::nullopt;
  return detail::DosFolderName(d, rest);
}

namespace detail {

std::string DosFolderName(int drive, const std::vector<std::string>& folder) {
  std::string out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  for (size_t i = 0; i < folder.size(); ++i) {
    if (i > 0) out += '\\';
    // Each component gets its alias from the folder that holds it: for {"home", "ana"} on C,
    // "home" is looked up in the root and "ana" in the root's "home".
    out += DosNameIn(HostOf(drive, folder, i), folder[i]);
  }
  return out;
}

namespace {

// The components of a path; separators (\ and /), any number of them, only
// part them.
std::vector<std::string_view> SplitDosPath(std::string_view rest) {
  std::vector<std::string_view> parts;
  for (size_t i = 0; i <= rest.size();) {
    size_t j = i;
    while (j < rest.size() && !IsSep(rest[j])) ++j;
    if (j > i) parts.push_back(rest.substr(i, j - i));
    i = j + 1;
  }
  return parts;
}

// Steps r.Folder through the components; the last one is kept as r.Leaf
// instead when it names an entry (not ".", "..", nor one before a trailing
// separator).
int WalkComponents(const std::vector<std::string_view>& parts, bool trailing, Resolved& r) {
  for (size_t k = 0; k < parts.size(); ++k) {
    std::string n = NormalizeDosName(parts[k]);
    bool last = k + 1 == parts.size();
    if (!last || trailing || n == "." || n == ".." || n.empty()) {
      if (int e = Step(r.Drive, r.Folder, parts[k]); e != Ok) return e;
    } else {
      r.Leaf = std::string(parts[k]);
    }
  }
  return Ok;
}

}  // namespace

int ResolveWay(std::string_view dosPath, Resolved& r) {
  DriveTable& t = Table();
  r = Resolved{};
  std::string_view rest = dosPath;
  bool driveGiven = rest.size() >= 2 && rest[1] == ':';
  r.Drive = t.Current;
  if (driveGiven) {
    int i = Upper(static_cast<uint8_t>(rest[0])) - 'A';
    if (i < 0 || i >= 26 || t.Root[i].empty()) return InvalidDrive;
    r.Drive = i;
    rest.remove_prefix(2);
  }
  bool absolute = rest.empty() ? driveGiven : IsSep(rest[0]);
  if (!absolute) r.Folder = t.Cwd[r.Drive];
  std::vector<std::string_view> parts = SplitDosPath(rest);
  if (!driveGiven && !rest.empty() && rest[0] == '/') {
    size_t skip = 0;
    r.Drive = HostDrive(parts, skip);
    if (r.Drive < 0) return PathNotFound;
    parts.erase(parts.begin(), parts.begin() + static_cast<std::ptrdiff_t>(skip));
  }
  bool trailing = !rest.empty() && IsSep(rest.back());
  if (int e = WalkComponents(parts, trailing, r); e != Ok) return e;
  r.HostFolder = HostOf(r.Drive, r.Folder);
  return Ok;
}

int LookUpLeaf(Resolved& r) {
  if (r.Leaf.empty()) return Ok;
  if (FolderNames(r.HostFolder, r.Index) != Ok) return PathNotFound;
  int i = Lookup(*r.Index, r.Leaf);
  if (i >= 0) {
    r.Found = true;
    r.LeafHost = std::string(r.Index->Names->Host(i));
    r.LeafIsDir = r.Index->Names->IsDir(i);
  }
  return Ok;
}

int Resolve(std::string_view dosPath, Resolved& r) {
  if (int e = ResolveWay(dosPath, r); e != Ok) return e;
  return LookUpLeaf(r);
}

// Moves an existing leaf folder onto the end of Folder, so that on success Folder and HostFolder
// name the target itself and Leaf is empty.
int ResolveFolder(std::string_view dosPath, Resolved& r) {
  if (int e = Resolve(dosPath, r); e != Ok) return e;
  if (r.Leaf.empty()) return Ok;
  if (!r.Found || !r.LeafIsDir) return PathNotFound;
  r.Folder.push_back(r.LeafHost);
  r.HostFolder = JoinHost(r.HostFolder, r.LeafHost);
  r.Leaf.clear();
  r.Found = false;
  r.LeafHost.clear();
  // The index lists the parent folder, which HostFolder no longer names.
  r.Index.reset();
  return Ok;
}

}  // namespace detail
}  // namespace dos
