#include "transfer/xmodem/receiver.h"

#include "dos/dos.h"
#include "transfer/names.h"

namespace xmodem {

using transfer::Note;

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

namespace {

void ShowCannotOpen(Session& s, const std::string& name) { s.Show.Say(Note::CannotOpenToKeep, PrintableName(name)); }

// The end of a file: a YMODEM file is cut to the size its header gave (the
// padding of the last packet goes), and size becomes the size kept. The
// file then takes the place of its name's file; false when it could not.
bool FinishFile(dos::Replacement& file, const HeaderInfo& header, int32_t& size) {
  uint32_t written = 0;
  dos::FileSize(file.F, written);
  if (header.SizeKnown && written > static_cast<uint32_t>(header.Size)) {
    dos::Seek(file.F, static_cast<uint32_t>(header.Size));
    dos::Truncate(file.F);
    written = static_cast<uint32_t>(header.Size);
  }
  size = static_cast<int32_t>(written);
  return dos::CommitReplace(file) == dos::Ok;
}

enum class Outcome { Failed, Completed, BatchEnd };

// The header packet and the data packets in the one loop they arrive in,
// each packet's outcome answered where it is known: kept whole past the
// complexity limit.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
Outcome ReceivePackets(Session& s, std::string& name, uint8_t startChar, bool ymodem, dos::Replacement& file,
                       HeaderInfo& header, bool& headerRead, int32_t& size) {
  uint8_t* buffer = s.Buffer;
  bool endOfFile = false;
  for (int i = ymodem ? 0 : 1; i <= 32767; ++i) {
    // Escape between two packets stops the transfer; other keys are ignored.
    if (EscapePressed(s)) {
      SendCancel(s);
      s.Show.Say(Note::Stopped);
      return Outcome::Failed;
    }
    s.Show.Counter(i);
    uint16_t length = 0;
    if (!ReceivePacket(s, i, length, buffer, startChar, endOfFile)) return Outcome::Failed;
    if (i == 0 && (endOfFile || buffer[0] == 0)) {
      // An EOT in place of the header: the sender has nothing to send.
      s.Show.Say(Note::BatchComplete);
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
      if (!FinishFile(file, header, size)) {
        ShowCannotOpen(s, name);
        return Outcome::Failed;
      }
      s.Show.Say(Note::Complete);
      ++s.FilesStored;
      return Outcome::Completed;
    }
    if (i == 0) {
      if (!IsSafeReceivedName(name) || !MayReceiveInto(name)) {
        ShowCannotOpen(s, name);
        SendCancel(s);
        return Outcome::Failed;
      }
      // Written beside the name, and put in its place only when whole.
      if (dos::BeginReceive(file, name) != dos::Ok) {
        ShowCannotOpen(s, name);
        return Outcome::Failed;
      }
      if (!ReceiverStart(s, startChar)) return Outcome::Failed;
    } else {
      uint32_t done = 0;
      if (dos::Write(file.F, buffer, length, done) != dos::Ok) {
        // What was received can no longer be kept: stop the sender.
        SendCancel(s);
        s.Show.Say(Note::DiskFull);
        return Outcome::Failed;
      }
    }
  }
  SendCancel(s);
  s.Show.Say(Note::Stopped);
  return Outcome::Failed;
}

}  // namespace

bool ReceiveFiles(Session& s, std::string& name, uint8_t startChar, bool ymodem) {
  Watch(s);
  s.Show.Say(Note::WaitingForSender);
  s.Line.Flush();
  if (!ReceiverStart(s, startChar)) return false;
  // The XMODEM name is the user's: a link is followed, as for any file the
  // user names, and the file it leads to is replaced only when whole.
  dos::Replacement file;
  if (!ymodem && dos::BeginReplace(file, name) != dos::Ok) {
    ShowCannotOpen(s, name);
    return false;
  }
  HeaderInfo header;
  bool headerRead = false;
  int32_t size = 0;
  int32_t start = s.Line.SecondsOfDay();
  Outcome o = ReceivePackets(s, name, startChar, ymodem, file, header, headerRead, size);
  // After a failure the rate counts what was received and acknowledged.
  uint32_t written = 0;
  const bool begun = file.F.IsOpen();
  if (o == Outcome::Failed && begun && dos::FileSize(file.F, written) == dos::Ok) size = static_cast<int32_t>(written);
  if (o == Outcome::Failed && !begun) size = 0;
  // A file that did not arrive whole is not kept; one of that name stays as
  // it was.
  if (o == Outcome::Failed && begun) {
    dos::AbandonReplace(file);
    s.Show.Say(Note::NotKept);
  }
  if (o == Outcome::Completed || (o == Outcome::Failed && ymodem && headerRead))
    s.Show.Rate(transfer::SecondsSince(start, s.Line.SecondsOfDay()), size);
  return o != Outcome::Failed;
}

}  // namespace xmodem
