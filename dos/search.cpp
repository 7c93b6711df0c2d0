// Directory search: FindFirst takes the folder's names as they are (the
// listing the look-ups share) and FindNext hands out the matching entries
// one by one, each described (size, time, attributes) only when it is
// handed out. A folder of 100,000 entries listed 512 at a time costs 512
// stats, not 100,000.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "dos/internal.h"
#include "dos/name_list.h"

namespace dos {

struct SearchRec::State {
  std::shared_ptr<const detail::FolderIndex> Index;  // keeps the names alive
  std::string HostFolder, Leaf;
  bool Wild = false;
  uint8_t Mask = 0;
  int Dot = 2;      // "." and ".." still to look at: 0 both, 1 "..", 2 none
  size_t Next = 0;  // the next entry of the list to look at
  size_t End = 0;   // one past the last
};

bool detail::MaskAllows(uint8_t attr, uint8_t mask) {
  uint8_t special = attr & (Hidden | SystemFile | Directory);
  return (special & mask) == special;
}

uint8_t detail::NameAttr(std::string_view host, bool isDir) {
  uint8_t attr = isDir ? Directory : Archive;
  if (!host.empty() && host[0] == '.') attr |= Hidden;
  return attr;
}

namespace {

using detail::MaskAllows;
using detail::NameAttr;

// Entry i as the search shows it; false when it went away meanwhile.
bool Describe(const SearchRec::State& s, size_t i, SearchRec& rec) {
  const detail::NameList& names = *s.Index->Names;
  std::string host(names.Host(i));
  std::string path = detail::JoinHost(s.HostFolder, host);
  struct stat st {};
  if (stat(path.c_str(), &st) != 0 || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))) return false;
  rec.Name = std::string(names.Dos(i));
  rec.HostName = host;
  rec.Time = PackTime(st.st_mtime);
  rec.Attr = NameAttr(host, S_ISDIR(st.st_mode));
  rec.Size = 0;
  if (!S_ISDIR(st.st_mode)) {
    if (access(path.c_str(), W_OK) != 0) rec.Attr |= ReadOnly;
    rec.Size = st.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(st.st_size);
  }
  return true;
}

bool NextDot(SearchRec::State& s, SearchRec& rec) {
  while (s.Dot < 2) {
    const char* dot = s.Dot == 0 ? "." : "..";
    ++s.Dot;
    if (!(s.Wild ? detail::MatchPattern(s.Leaf, dot) : s.Leaf == dot) || !MaskAllows(Directory, s.Mask)) continue;
    rec.Name = rec.HostName = dot;
    rec.Attr = Directory;
    rec.Size = 0;
    rec.Time = 0;
    struct stat st {};
    std::string folder = dot[1] ? s.HostFolder + "/.." : s.HostFolder;
    if (stat(folder.c_str(), &st) == 0) rec.Time = PackTime(st.st_mtime);
    return true;
  }
  return false;
}

}  // namespace

SearchRec::~SearchRec() { FindClose(*this); }

void FindClose(SearchRec& rec) {
  delete rec.Pending;
  rec.Pending = nullptr;
}

// A last component without wildcards names one entry through the usual
// look-up (host name or alias, any case); with wildcards it is matched
// against the 8.3 names.
int FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
  FindClose(rec);
  detail::Resolved r;
  if (int e = detail::Resolve(pattern, r); e != Ok) return e == InvalidDrive ? e : PathNotFound;
  if (r.Leaf.empty() || !r.Index) return NoMoreFiles;
  auto s = std::make_unique<SearchRec::State>();
  s->Index = r.Index;
  s->HostFolder = r.HostFolder;
  s->Leaf = r.Leaf;
  s->Wild = detail::HasWildcards(r.Leaf);
  s->Mask = attrMask;
  s->Dot = r.Folder.empty() ? 2 : 0;
  s->End = s->Index->Names->size();
  if (!s->Wild) {
    int i = detail::Lookup(*s->Index, r.Leaf);
    s->Next = i >= 0 ? static_cast<size_t>(i) : s->End;
    s->End = i >= 0 ? s->Next + 1 : s->End;
  }
  rec.Pending = s.release();
  return FindNext(rec);
}

int FindNext(SearchRec& rec) {
  SearchRec::State* s = rec.Pending;
  if (!s) return NoMoreFiles;
  if (NextDot(*s, rec)) return Ok;
  const detail::NameList& names = *s->Index->Names;
  while (s->Next < s->End) {
    size_t i = s->Next++;
    if (s->Wild && !detail::MatchPattern(s->Leaf, names.Dos(i))) continue;
    // The mask needs only what the name tells: no stat for what it refuses.
    if (!MaskAllows(NameAttr(names.Host(i), names.IsDir(i)), s->Mask)) continue;
    if (Describe(*s, i, rec) && MaskAllows(rec.Attr, s->Mask)) return Ok;
  }
  FindClose(rec);
  return NoMoreFiles;
}

}  // namespace dos
