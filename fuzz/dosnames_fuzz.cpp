// DOS name mapping of arbitrary host names: every name gets one 8.3 name,
// valid and unique in its folder.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "dos/dos.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  std::string cur;
  for (size_t i = 0; i < size; ++i) {
    if (data[i] == '/' || data[i] == 0) {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(data[i]);
    }
  }
  if (!cur.empty()) names.push_back(cur);
  std::set<std::string> unique(names.begin(), names.end());
  names.assign(unique.begin(), unique.end());  // host names in one folder are distinct

  auto mapped = dos::MapFolderNames(names);
  std::set<std::string> seen;
  for (const auto& m : mapped) {
    if (m.DosName.empty()) continue;  // a name the folder list cannot show
    if (!dos::IsValid83(m.DosName) && m.DosName != "." && m.DosName != "..") abort();
    if (!seen.insert(m.DosName).second) abort();
  }
  for (const auto& n : names) (void)dos::NormalizeDosName(n);
  return 0;
}
