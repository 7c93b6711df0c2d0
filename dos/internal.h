// Pieces shared by the files of the DOS layer; nothing outside dos/ uses them.
#pragma once
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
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
// MapFolderNames, where a host name found in given keeps the DOS name it had
// (when no entry took it first).
std::vector<NameMapping> MapFolderNamesKeeping(const std::vector<std::string>& hostNames,
                                               const std::unordered_map<std::string, std::string>& given);

// --- Folder listings (listing.cpp) ---------------------------------------------
struct Listed {
  std::string HostName;
  std::string DosName;
  bool IsDir = false;
  struct stat St {};  // filled when asked for (symbolic links followed)
};
// The entries a DOS program may see in a host folder (regular files and
// folders, links followed), in byte order of host names, with their 8.3 names.
int ListFolder(const std::string& hostDir, bool withStat, std::vector<Listed>& out);
// The entry a DOS or host name designates, case-insensitively; -1 if none.
int FindListed(const std::vector<Listed>& list, std::string_view name);

// The names of a folder (no stat information) with indexes for look-ups,
// kept in a small cache while the folder stays unchanged: a look-up in a
// folder of thousands of entries then costs a stat, not a new listing.
struct FolderIndex {
  std::vector<Listed> List;
  std::unordered_map<std::string, int> ByHost, ByDos, ByUpper, ByFold;
};
int FolderNames(const std::string& hostDir, std::shared_ptr<const FolderIndex>& out);
int Lookup(const FolderIndex& index, std::string_view name);  // as FindListed
// Drops the cache; called when this layer adds, removes or renames entries.
void ForgetFolders();
// The DOS error for an errno value.
int ErrnoToDos(int err);
std::string JoinHost(const std::string& folder, const std::string& name);

// --- Paths (drives.cpp) --------------------------------------------------------
// A DOS path taken apart: the host folder it lies in and its last component.
struct Resolved {
  int Drive = 0;                     // 0 = A
  std::vector<std::string> Folder;   // host names below the drive's root
  std::string HostFolder;            // host path of Folder
  std::string Leaf;                  // last component as given; empty: the folder itself
  bool Found = false;                // Leaf names an existing entry
  std::string LeafHost;              // its host name when found
  bool LeafIsDir = false;
};
int Resolve(std::string_view dosPath, Resolved& r);
// Resolve, with the whole path naming a folder.
int ResolveFolder(std::string_view dosPath, Resolved& r);
std::string DosFolderName(int drive, const std::vector<std::string>& folder);

// --- Write limit (files.cpp) ---------------------------------------------------
// Bytes that may still be written; negative: no limit.
int64_t& WriteBudget();

}  // namespace dos::detail
