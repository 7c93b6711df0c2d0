// Directory search: a snapshot of the matching entries taken by FindFirst
// and handed out one by one by FindNext.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "dos/internal.h"

namespace dos {
namespace {

struct Found {
  std::string Name, HostName;
  uint8_t Attr = 0;
  uint32_t Time = 0;
  int32_t Size = 0;
};

Found Describe(const detail::Listed& l, const std::string& folder) {
  Found f;
  f.Name = l.DosName;
  f.HostName = l.HostName;
  f.Time = PackTime(l.St.st_mtime);
  if (l.IsDir) {
    f.Attr = Directory;
  } else {
    f.Attr = Archive;
    if (access(detail::JoinHost(folder, l.HostName).c_str(), W_OK) != 0) f.Attr |= ReadOnly;
    f.Size = l.St.st_size > INT32_MAX ? INT32_MAX : static_cast<int32_t>(l.St.st_size);
  }
  if (!l.HostName.empty() && l.HostName[0] == '.') f.Attr |= Hidden;
  return f;
}

Found DotEntry(const char* name, const std::string& hostFolder) {
  Found f;
  f.Name = f.HostName = name;
  f.Attr = Directory;
  struct stat st {};
  if (stat(hostFolder.c_str(), &st) == 0) f.Time = PackTime(st.st_mtime);
  return f;
}

bool MaskAllows(uint8_t attr, uint8_t mask) {
  uint8_t special = attr & (Hidden | SystemFile | Directory);
  return (special & mask) == special;
}

}  // namespace

SearchRec::~SearchRec() { FindClose(*this); }

void FindClose(SearchRec& rec) {
  delete rec.Pending;
  rec.Pending = nullptr;
  rec.Next = 0;
}

// A last component without wildcards names one entry through the usual
// look-up (host name or alias, any case); with wildcards it is matched
// against the 8.3 names.
int FindFirst(std::string_view pattern, uint8_t attrMask, SearchRec& rec) {
  FindClose(rec);
  detail::Resolved r;
  if (int e = detail::Resolve(pattern, r); e != Ok) return e == InvalidDrive ? e : PathNotFound;
  std::vector<detail::Listed> list;
  if (int e = detail::ListFolder(r.HostFolder, true, list); e != Ok) return e == PathNotFound ? e : AccessDenied;
  std::vector<Found> found;
  if (r.Leaf.empty()) return NoMoreFiles;
  bool wild = detail::HasWildcards(r.Leaf);
  auto take = [&](const Found& f) {
    if (MaskAllows(f.Attr, attrMask)) found.push_back(f);
  };
  if (!r.Folder.empty()) {
    std::string parent = r.HostFolder + "/..";
    for (const char* dot : {".", ".."}) {
      if (wild ? detail::MatchPattern(r.Leaf, dot) : r.Leaf == dot) take(DotEntry(dot, dot[1] ? parent : r.HostFolder));
    }
  }
  if (wild) {
    for (const detail::Listed& l : list)
      if (detail::MatchPattern(r.Leaf, l.DosName)) take(Describe(l, r.HostFolder));
  } else if (int i = detail::FindListed(list, r.Leaf); i >= 0) {
    take(Describe(list[i], r.HostFolder));
  }
  if (found.empty()) return NoMoreFiles;
  rec.Pending = new std::vector<SearchRec>(found.size());
  for (size_t i = 0; i < found.size(); ++i) {
    SearchRec& s = (*rec.Pending)[i];
    s.Name = std::move(found[i].Name);
    s.HostName = std::move(found[i].HostName);
    s.Attr = found[i].Attr;
    s.Time = found[i].Time;
    s.Size = found[i].Size;
  }
  return FindNext(rec);
}

int FindNext(SearchRec& rec) {
  if (!rec.Pending || rec.Next >= rec.Pending->size()) {
    FindClose(rec);
    return NoMoreFiles;
  }
  const SearchRec& s = (*rec.Pending)[rec.Next++];
  rec.Name = s.Name;
  rec.HostName = s.HostName;
  rec.Attr = s.Attr;
  rec.Time = s.Time;
  rec.Size = s.Size;
  return Ok;
}

}  // namespace dos
