// The cache of folder names. An entry is trusted while the folder's device,
// inode and modification time are those it was read with. A folder changed
// so recently that a further change could keep the same time stamp (file
// systems count time in ticks, some in whole seconds) is not cached.
#include <sys/stat.h>

#include <ctime>

#include "dos/internal.h"

namespace dos::detail {
namespace {

struct Cached {
  std::string Path;
  dev_t Dev = 0;
  ino_t Ino = 0;
  timespec Mtime{};
  uint64_t Used = 0;
  std::shared_ptr<const FolderIndex> Index;
};

constexpr size_t kCacheSize = 16;

std::vector<Cached>& Cache() {
  static std::vector<Cached> cache;
  return cache;
}

uint64_t& Clock() {
  static uint64_t clock = 0;
  return clock;
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

bool SettledSince(const timespec& mtime) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  double age = static_cast<double>(now.tv_sec - mtime.tv_sec) + (now.tv_nsec - mtime.tv_nsec) / 1e9;
  return age > (mtime.tv_nsec == 0 ? 2.5 : 0.05);
}

std::string Fold(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return r;
}

std::shared_ptr<const FolderIndex> Build(std::vector<Listed> list) {
  auto index = std::make_shared<FolderIndex>();
  index->List = std::move(list);
  std::string cp;
  for (int i = 0; i < static_cast<int>(index->List.size()); ++i) {
    const Listed& l = index->List[i];
    index->ByHost.emplace(l.HostName, i);
    index->ByDos.emplace(l.DosName, i);
    Utf8ToCp437(l.HostName, cp);
    index->ByUpper.emplace(Upper(cp), i);  // the first in byte order wins
    index->ByFold.emplace(Fold(l.HostName), i);
  }
  return index;
}

}  // namespace

int FolderNames(const std::string& hostDir, std::shared_ptr<const FolderIndex>& out) {
  struct stat st {};
  if (stat(hostDir.c_str(), &st) != 0) return PathNotFound;
  std::vector<Cached>& cache = Cache();
  for (Cached& c : cache) {
    if (c.Path == hostDir && c.Dev == st.st_dev && c.Ino == st.st_ino && SameTime(c.Mtime, st.st_mtim)) {
      c.Used = ++Clock();
      out = c.Index;
      return Ok;
    }
  }
  std::vector<Listed> list;
  if (int e = ListFolder(hostDir, false, list); e != Ok) return e;
  out = Build(std::move(list));
  if (!SettledSince(st.st_mtim)) return Ok;
  Cached entry{hostDir, st.st_dev, st.st_ino, st.st_mtim, ++Clock(), out};
  for (Cached& c : cache) {
    if (c.Path == hostDir) {
      c = std::move(entry);
      return Ok;
    }
  }
  if (cache.size() < kCacheSize) {
    cache.push_back(std::move(entry));
  } else {
    auto oldest = cache.begin();
    for (auto it = cache.begin(); it != cache.end(); ++it)
      if (it->Used < oldest->Used) oldest = it;
    *oldest = std::move(entry);
  }
  return Ok;
}

int Lookup(const FolderIndex& index, std::string_view name) {
  if (auto it = index.ByHost.find(std::string(name)); it != index.ByHost.end()) return it->second;
  std::string dos = Upper(NormalizeDosName(name));
  if (auto it = index.ByDos.find(dos); it != index.ByDos.end()) return it->second;
  if (auto it = index.ByUpper.find(dos); it != index.ByUpper.end()) return it->second;
  if (auto it = index.ByFold.find(Fold(name)); it != index.ByFold.end()) return it->second;
  return -1;
}

void ForgetFolders() { Cache().clear(); }

}  // namespace dos::detail
