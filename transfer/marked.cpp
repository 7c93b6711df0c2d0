/*
 * Holds the marked-file table and changes to a marked folder.
 */
#include "transfer/marked.h"

#include "dos/dos.h"

MarkedFile MarkedFiles[kMaxMarkedFiles];
uint8_t MarkedCount = 0;

int EnterMarkedFolder(const std::string& folder) {
  // Without the backslash, DOS reads "C:" as that drive's current folder, not its root.
  if (folder.size() == 2 && folder[1] == ':') return dos::ChangeFolder(folder + "\\");
  return dos::ChangeFolder(folder);
}
