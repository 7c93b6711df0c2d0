// Pieces shared by the files of the DOS layer; nothing outside dos/ uses them.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "dos/dos.h"

namespace dos::detail {

// --- Code page 437 for names (cp437_names.cpp) ------------------------------
// Host UTF-8 to CP437; false when a character is not in CP437, is a control
// character, or the bytes are not UTF-8 (out then holds '_' for each such).
bool Utf8ToCp437(std::string_view utf8, std::string& out);
std::string Cp437ToUtf8(std::string_view cp437);
// DOS capitals: a-z and the CP437 small letters that have a capital.
uint8_t Upper(uint8_t ch);
std::string Upper(std::string_view text);

// --- Names (names.cpp) --------------------------------------------------------
// True when the name, as DOS reads it, may be given to a new host entry.
bool ValidNewName(std::string_view name);
// DOS wildcard match of an 8.3 name against the last component of a search.
bool MatchPattern(std::string_view pattern, std::string_view dosName);
bool HasWildcards(std::string_view name);

// --- Folder listings (listing.cpp, folder_cache.cpp) ---------------------------
class NameList;  // dos/name_list.h
// The entries a DOS program may see in a host folder (regular files and
// folders, links followed), in byte order of host names, with their 8.3 names.
int ListFolder(const std::string& hostDir, std::shared_ptr<const NameList>& out);

// The names of a folder with orders for look-ups, kept in a small cache
// while the folder stays unchanged: a look-up in a folder of thousands of
// entries then costs a stat, not a new listing. The orders other than the
// host names' own are made at the first look-up that needs them.
struct FolderIndex {
  std::shared_ptr<const NameList> Names;
  struct KeyOrder {
    std::once_flag Made;
    std::string Text;  // the keys, one after another
    std::vector<uint32_t> Off;
    std::vector<uint8_t> Len;
    std::vector<uint32_t> Order;  // entries by key, then by number
  };
  mutable KeyOrder ByDos, ByUpper, ByFold;
};
int FolderNames(const std::string& hostDir, std::shared_ptr<const FolderIndex>& out);
// The entry a DOS or host name designates, case-insensitively; -1 if none.
// A name is tried as the exact host name, then as a DOS name (alias or 8.3
// form), then as the host name in any case: first in CP437, then byte-wise
// for host names CP437 cannot show. A name with wildcards only matches a
// host name written so.
int Lookup(const FolderIndex& index, std::string_view name);
// True when the cache holds the names of hostDir as last read and a file
// (not a folder) of exactly that host name is among them. No stat: the
// answer may be out of date, a hint to be checked on the disk.
bool CachedFileNamed(const std::string& hostDir, std::string_view host);
// Drops the cache; called when this layer adds, removes or renames entries.
void ForgetFolders();
// --- Searches (search.cpp) -------------------------------------------------------
// The attributes a host name gives before any stat (a name that begins with
// a full stop is hidden), and whether a search's mask lets them through.
uint8_t NameAttr(std::string_view host, bool isDir);
bool MaskAllows(uint8_t attr, uint8_t mask);
// The DOS error for an errno value.
int ErrnoToDos(int err);
std::string JoinHost(const std::string& folder, const std::string& name);

// --- Paths (drives.cpp) --------------------------------------------------------
// A DOS path taken apart: the host folder it lies in and its last component.
struct Resolved {
  int Drive = 0;                    // 0 = A
  std::vector<std::string> Folder;  // host names below the drive's root
  std::string HostFolder;           // host path of Folder
  std::string Leaf;                 // last component as given; empty: the folder itself
  bool Found = false;               // Leaf names an existing entry
  std::string LeafHost;             // its host name when found
  bool LeafIsDir = false;
  std::shared_ptr<const FolderIndex> Index;  // the names of HostFolder, when Leaf was looked up
};
int Resolve(std::string_view dosPath, Resolved& r);
// Resolve in two steps: the folders on the way (Drive, Folder, HostFolder
// and Leaf), then the leaf looked up in its folder's names.
int ResolveWay(std::string_view dosPath, Resolved& r);
int LookUpLeaf(Resolved& r);
// Resolve, with the whole path naming a folder.
int ResolveFolder(std::string_view dosPath, Resolved& r);
std::string DosFolderName(int drive, const std::vector<std::string>& folder);

// --- Files (files.cpp) ----------------------------------------------------------
// Makes f the open file fd (a regular file, else AccessDenied and fd closed).
int AdoptFd(File& f, int fd, const std::string& host, uint32_t recSize);
// The same for an fd already known to be on a regular file.
int AdoptRegular(File& f, int fd, const std::string& host, uint32_t recSize);
// Opens the existing file a DOS path names, never waiting (O_NONBLOCK; flags
// give the access mode): fd on a regular file, st its fstat, host its path;
// anything but a regular file gives AccessDenied and leaves nothing open.
int OpenExisting(std::string_view dosPath, int flags, std::string& host, int& fd, struct stat& st);
// The host path a new entry of r's name gets in r's folder.
std::string NewHostPath(const Resolved& r);
// The host path is no longer one to remove at the exit (erased or renamed).
void ForgetLeftover(const std::string& host);

// --- Write limit (files.cpp) ---------------------------------------------------
// Bytes that may still be written; negative: no limit.
int64_t& WriteBudget();

}  // namespace dos::detail
