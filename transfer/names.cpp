/*
 * Decides which received names may be written, and prepares names for display and for sending.
 * IsSafeReceivedName judges the text alone; MayReceiveInto looks at the disk and, through
 * IsProgramFile, at the start folder's own files. The second makes no check for separators itself,
 * so a received name needs both tests.
 */
#include "transfer/names.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "dos/dos.h"
#include "screen/settings.h"

bool IsSafeReceivedName(const std::string& name) {
  if (name == "." || name == ".." || dos::NormalizeDosName(name).empty()) return false;
  // Unsigned, so that bytes from 0x80 up, such as accented letters, do not compare below 0x20.
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F || c == ':' || c == '\\' || c == '/') return false;
  return true;
}

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A start folder held as "C:" stands for the root of its drive.
std::string StartFolderPath() {
  const std::string& f = AppSettings.StartFolder;
  return f.size() == 2 && f[1] == ':' ? f + "\\" : f;
}

// The name of the current folder's entry that name stands for, as the host
// names it (an alias such as RU_ZED~1 gives RU_Zedov), or name itself.
std::string EntryName(const std::string& name) {
  std::optional<std::string> host = dos::HostPath(name);
  if (!host) return name;
  size_t slash = host->find_last_of('/');
  return slash == std::string::npos ? *host : host->substr(slash + 1);
}

}  // namespace

bool IsProgramFile(const std::string& name) {
  if (AppSettings.StartFolder.empty() || !dos::SameFolder(dos::CurrentFolder(), StartFolderPath())) return false;
  // Both forms are compared: the host's entry name resolves an alias, the DOS form still serves
  // when no host path is found.
  const std::string entry = EntryName(name);
  const std::string dosName = dos::NormalizeDosName(name);
  for (const char* own : StartFolderFiles())
    if (SameLetters(entry, own) || SameLetters(dosName, own)) return true;
  return false;
}

bool MayReceiveInto(const std::string& name) {
  // None covers a new name and File an overwrite; any other kind is refused before the program's
  // files are considered.
  dos::EntryKind kind = dos::KindOf(name);
  return (kind == dos::EntryKind::None || kind == dos::EntryKind::File) && !IsProgramFile(name);
}

std::string PrintableName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

std::string HeaderName(const std::string& name) {
  // Without a 0 in the name, find gives npos and substr keeps it whole.
  std::string dosName = dos::NormalizeDosName(name.substr(0, name.find('\0')));
  size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string::npos ? dosName : dosName.substr(cut + 1);
}
