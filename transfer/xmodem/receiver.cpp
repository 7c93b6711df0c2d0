#include "transfer/xmodem/receiver.h"

#include <cctype>
#include <optional>
#include <string_view>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "serial/serial.h"
#include "transfer/xmodem/packet.h"

bool ParseHeaderSize(const std::string& text, int32_t& size) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  int64_t v = 0;
  size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
    v = v * 10 + (text[i] - '0');
    if (v > 0x7FFFFFFF) return false;
  }
  if (digits == 0) return false;  // whatever follows the digits is left for other fields
  size = static_cast<int32_t>(v);
  return true;
}

HeaderInfo ParseHeaderPacket(const uint8_t* data, uint16_t length) {
  HeaderInfo h;
  size_t i = 0;
  while (i < length && data[i] != 0 && h.Name.size() < 255) h.Name += static_cast<char>(data[i++]);
  while (i < length && data[i] != 0) ++i;  // a name beyond 255 characters is cut
  ++i;
  std::string sizeText;
  while (i < length && data[i] != 0 && sizeText.size() < 40) sizeText += static_cast<char>(data[i++]);
  h.SizeKnown = ParseHeaderSize(sizeText, h.Size);
  if (!h.SizeKnown) h.Size = 0;
  return h;
}

bool IsSafeReceivedName(const std::string& name) {
  if (name == "." || name == ".." || dos::NormalizeDosName(name).empty()) return false;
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
  const std::string entry = EntryName(name);
  const std::string dosName = dos::NormalizeDosName(name);
  for (const char* own : StartFolderFiles())
    if (SameLetters(entry, own) || SameLetters(dosName, own)) return true;
  return false;
}

bool MayReceiveInto(const std::string& name) {
  dos::EntryKind kind = dos::KindOf(name);
  return (kind == dos::EntryKind::None || kind == dos::EntryKind::File) && !IsProgramFile(name);
}

std::string PrintableName(const std::string& name) {
  std::string out = name;
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  return out;
}

namespace {

void ShowCounter(int i) {
  console::GotoXY(1, console::WhereY());
  console::Write(base::Cp("Paquet n°") + std::to_string(i));
}

void ShowCannotOpen(const std::string& name) {
  console::Write(base::Cp("Ne peut ouvrir "));
  console::WriteLn(PrintableName(name));
}

// Escape between two packets stops the transfer; other keys are ignored.
bool EscapePressed() {
  while (console::KeyPressed()) {
    uint8_t k = console::ReadKey();
    if (k == 0x1B) return true;
    if (k == 0) console::ReadKey();  // the second half of an extended key
  }
  return false;
}

// The end of a file: a YMODEM file is cut to the size its header gave (the
// padding of the last packet goes), and size becomes the size kept.
void FinishFile(dos::File& file, const HeaderInfo& header, int32_t& size) {
  uint32_t written = 0;
  dos::FileSize(file, written);
  if (header.SizeKnown && written > static_cast<uint32_t>(header.Size)) {
    dos::Seek(file, static_cast<uint32_t>(header.Size));
    dos::Truncate(file);
    written = static_cast<uint32_t>(header.Size);
  }
  size = static_cast<int32_t>(written);
  dos::Close(file);
}

enum class Outcome { Failed, Completed, BatchEnd };

Outcome ReceivePackets(uint8_t port, std::string& name, uint8_t* buffer, uint8_t startChar, bool ymodem,
                       dos::File& file, HeaderInfo& header, bool& headerRead, int32_t& size) {
  bool endOfFile = false;
  for (int i = ymodem ? 0 : 1; i <= 32767; ++i) {
    if (EscapePressed()) {
      SendCancel(port);
      ShowLine("*** ARRET ***");
      return Outcome::Failed;
    }
    ShowCounter(i);
    uint16_t length = 0;
    if (!ReceivePacket(port, i, length, buffer, startChar, endOfFile)) return Outcome::Failed;
    if (i == 0 && (endOfFile || buffer[0] == 0)) {
      // An EOT in place of the header: the sender has nothing to send.
      ShowLine("-> Batch transfert complet !");
      name.clear();
      return Outcome::BatchEnd;
    }
    if (i == 0) {
      header = ParseHeaderPacket(buffer, length);
      name = header.Name;
      size = header.Size;
      headerRead = true;
    }
    if (endOfFile) {
      FinishFile(file, header, size);
      ShowLine(" -> Transfert complet !");
      return Outcome::Completed;
    }
    if (i == 0) {
      if (!IsSafeReceivedName(name) || !MayReceiveInto(name)) {
        ShowCannotOpen(name);
        SendCancel(port);
        return Outcome::Failed;
      }
      if (dos::CreateNoFollow(file, name) != dos::Ok) {
        ShowCannotOpen(name);
        return Outcome::Failed;
      }
      if (!ReceiverStart(port, startChar)) return Outcome::Failed;
    } else {
      uint32_t done = 0;
      if (dos::Write(file, buffer, length, done) != dos::Ok) {
        // What was received can no longer be kept: stop the sender.
        SendCancel(port);
        ShowError(ErrorCode::DiskFull);
        return Outcome::Failed;
      }
    }
  }
  SendCancel(port);
  ShowLine("*** ARRET ***");
  return Outcome::Failed;
}

}  // namespace

bool ReceiveFiles(uint8_t port, std::string& name, uint8_t* buffer, uint8_t startChar, bool ymodem) {
  WatchForEscape();
  ShowLine("XYMODEM : Attente de l'envoyeur");
  FlushReceive(port);
  if (!ReceiverStart(port, startChar)) return false;
  dos::File file;
  if (!ymodem && dos::Create(file, name) != dos::Ok) {
    ShowCannotOpen(name);
    return false;
  }
  HeaderInfo header;
  bool headerRead = false;
  int32_t size = 0;
  int32_t start = SecondsOfDay();
  Outcome o = ReceivePackets(port, name, buffer, startChar, ymodem, file, header, headerRead, size);
  // After a failure the rate counts what was received and acknowledged.
  uint32_t written = 0;
  if (o == Outcome::Failed && file.IsOpen() && dos::FileSize(file, written) == dos::Ok)
    size = static_cast<int32_t>(written);
  if (o == Outcome::Failed && !file.IsOpen()) size = 0;
  if (o == Outcome::Completed || (o == Outcome::Failed && ymodem && headerRead)) ShowTransferRate(start, size);
  dos::Close(file);
  return o != Outcome::Failed;
}
