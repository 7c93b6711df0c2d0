#include "transfer/kermit.h"

#include "transfer/packet.h"

// Not yet connected to the protocol engine: every command reports that it
// did nothing.
bool KermitSendFiles(const std::vector<std::string>&) {
  ShowLine("Kermit : non disponible");
  return false;
}
bool KermitReceiveFiles() {
  ShowLine("Kermit : non disponible");
  return false;
}
bool KermitGetFiles(const std::string&) {
  ShowLine("Kermit : non disponible");
  return false;
}
bool KermitRemoteDirectory(std::string& text) {
  text.clear();
  ShowLine("Kermit : non disponible");
  return false;
}
bool KermitFinish() {
  ShowLine("Kermit : non disponible");
  return false;
}
