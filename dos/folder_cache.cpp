// The cache of folder names. An entry is trusted while the folder's device,
// inode and modification time are those it was read with. A folder changed
// so recently that a further change could keep the same time stamp (file
// systems count time in ticks, some in whole seconds) is not cached. The
// cache holds at most 16 folders and, so that a few huge folders do not
// fill the memory, at most kCachedEntries entries in all.
#include <sys/stat.h>

#include <algorithm>
#include <ctime>

#include "dos/internal.h"
#include "dos/name_list.h"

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
constexpr size_t kCachedEntries = 300000;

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

std::string UpperCp437(std::string_view host) {
  std::string cp;
  Utf8ToCp437(host, cp);
  return Upper(cp);
}

// The key of an entry: its own DOS name in the list (no copy needed), or the
// key made for it.
struct Keys {
  const FolderIndex::KeyOrder& K;
  const NameList* OwnDos;  // set: the keys are the list's DOS names
  std::string_view operator()(uint32_t e) const {
    return OwnDos ? OwnDos->Dos(e) : std::string_view(K.Text.data() + K.Off[e], K.Len[e]);
  }
};

// ownDos: the keys are the list's DOS names (keyOf is not called).
template <class KeyOf>
void MakeOrder(FolderIndex::KeyOrder& k, const NameList& names, KeyOf keyOf, bool ownDos) {
  std::call_once(k.Made, [&] {
    size_t n = names.size();
    if (!ownDos) {
      k.Off.resize(n);
      k.Len.resize(n);
      for (size_t i = 0; i < n; ++i) {
        std::string key = keyOf(i);
        k.Off[i] = static_cast<uint32_t>(k.Text.size());
        k.Len[i] = static_cast<uint8_t>(std::min<size_t>(key.size(), 255));
        k.Text.append(key, 0, k.Len[i]);
      }
    }
    k.Order.resize(n);
    for (size_t i = 0; i < n; ++i) k.Order[i] = static_cast<uint32_t>(i);
    Keys key{k, ownDos ? &names : nullptr};
    std::sort(k.Order.begin(), k.Order.end(), [&](uint32_t a, uint32_t b) {
      std::string_view ka = key(a), kb = key(b);
      return ka != kb ? ka < kb : a < b;
    });
  });
}

// The first entry (in byte order of host names) whose key is want, or -1.
int FindKey(const FolderIndex::KeyOrder& k, const NameList* ownDos, std::string_view want) {
  Keys key{k, ownDos};
  auto it = std::lower_bound(k.Order.begin(), k.Order.end(), want,
                             [&](uint32_t e, std::string_view w) { return key(e) < w; });
  return it != k.Order.end() && key(*it) == want ? static_cast<int>(*it) : -1;
}

size_t EntriesOf(const Cached& c) { return c.Index->Names->size(); }

// Room for one more folder of entries entries: the least used go first.
void MakeRoom(std::vector<Cached>& cache, size_t entries) {
  auto total = [&] {
    size_t t = 0;
    for (const Cached& c : cache) t += EntriesOf(c);
    return t;
  };
  while (!cache.empty() && (cache.size() >= kCacheSize || total() + entries > kCachedEntries)) {
    auto oldest =
        std::min_element(cache.begin(), cache.end(), [](const Cached& a, const Cached& b) { return a.Used < b.Used; });
    cache.erase(oldest);
  }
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
  auto index = std::make_shared<FolderIndex>();
  if (int e = ListFolder(hostDir, index->Names); e != Ok) return e;
  out = index;
  std::erase_if(cache, [&](const Cached& c) { return c.Path == hostDir; });
  if (!SettledSince(st.st_mtim) || index->Names->size() > kCachedEntries) return Ok;
  MakeRoom(cache, index->Names->size());
  cache.push_back(Cached{hostDir, st.st_dev, st.st_ino, st.st_mtim, ++Clock(), std::move(index)});
  return Ok;
}

int Lookup(const FolderIndex& index, std::string_view name) {
  const NameList& names = *index.Names;
  if (int i = names.FindHost(name); i >= 0) return i;
  if (HasWildcards(name)) return -1;
  std::string dos = Upper(NormalizeDosName(name));
  MakeOrder(
      index.ByDos, names, [](size_t) { return std::string(); }, true);
  if (int i = FindKey(index.ByDos, &names, dos); i >= 0) return i;
  MakeOrder(
      index.ByUpper, names, [&](size_t i) { return UpperCp437(names.Host(i)); }, false);
  if (int i = FindKey(index.ByUpper, nullptr, dos); i >= 0) return i;
  MakeOrder(
      index.ByFold, names, [&](size_t i) { return Fold(names.Host(i)); }, false);
  return FindKey(index.ByFold, nullptr, Fold(name));
}

bool CachedFileNamed(const std::string& hostDir, std::string_view host) {
  for (Cached& c : Cache()) {
    if (c.Path != hostDir) continue;
    c.Used = ++Clock();
    int i = c.Index->Names->FindHost(host);
    return i >= 0 && !c.Index->Names->IsDir(i);
  }
  return false;
}

void ForgetFolders() { Cache().clear(); }

}  // namespace dos::detail
