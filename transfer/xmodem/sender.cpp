#include "transfer/xmodem/sender.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "transfer/xmodem/packet.h"

PacketCounts CountPackets(int32_t size, bool use1k, bool ymodem) {
  PacketCounts c;
  if (ymodem && size == 0) return c;
  c.Count1024 = use1k ? size / 1024 : 0;
  // Truncation toward zero makes an empty remainder one padding packet.
  c.Count128 = (size - 1 - c.Count1024 * 1024) / 128 + 1;
  return c;
}

namespace {

std::string UpToNul(const std::string& name) { return name.substr(0, name.find('\0')); }

void ShowCounter(int32_t i) {
  console::GotoXY(1, console::WhereY());
  console::Write(base::Cp("Paquet n°") + std::to_string(i));
}

}  // namespace

std::string HeaderName(const std::string& name) {
  std::string dosName = dos::NormalizeDosName(UpToNul(name));
  size_t cut = dosName.find_last_of("\\/:");
  return cut == std::string::npos ? dosName : dosName.substr(cut + 1);
}

void BuildHeaderPacket(uint8_t* buffer, const std::string& name, int32_t size) {
  std::string digits = std::to_string(size);
  std::string n = name.substr(0, 127 - digits.size());
  std::memset(buffer, 0, 128);
  std::memcpy(buffer, n.data(), n.size());
  std::memcpy(buffer + n.size() + 1, digits.data(), digits.size());
}

namespace {

// The file's data read ahead in pieces of 16 packets: the read of the next
// packet's data is then no longer a system call between the receiver's ACK
// and the next packet. A short read shows as a short packet, as before.
struct ReadAhead {
  dos::File* File = nullptr;
  uint8_t Data[16 * 1024];
  uint32_t Pos = 0, Len = 0;
  bool Ended = false;

  void Reset(dos::File* file) {
    File = file;
    Pos = Len = 0;
    Ended = false;
  }

  uint32_t Take(uint8_t* out, uint32_t want) {
    uint32_t got = 0;
    while (got < want) {
      if (Pos == Len) {
        if (Ended) break;
        Pos = Len = 0;
        if (dos::Read(*File, Data, sizeof Data, Len) != dos::Ok || Len < sizeof Data) Ended = true;
        if (Len == 0) break;
      }
      uint32_t n = std::min(want - got, Len - Pos);
      std::memcpy(out + got, Data + Pos, n);
      Pos += n;
      got += n;
    }
    return got;
  }
};

// The data exchange of one file (or of the batch end), after the wait for
// the receiver. Shows what went wrong; true when every packet and the EOT
// were acknowledged. acknowledged: the file's bytes in the data packets the
// receiver took.
bool SendPackets(uint8_t port, dos::File* file, const std::string& name, int32_t size, PacketCounts counts,
                 uint8_t* buffer, bool ymodem, uint8_t& mode, int32_t& acknowledged) {
  bool endOfBatch = file == nullptr;
  int64_t last = static_cast<int64_t>(counts.Count1024) + counts.Count128;
  int64_t remaining = size;
  static ReadAhead ahead;  // static: too big for the stack of a command
  ahead.Reset(file);
  for (int64_t i = ymodem ? 0 : 1; i <= last; ++i) {
    ShowCounter(static_cast<int32_t>(i));
    uint16_t length = 128;
    uint32_t data = 0;
    if (i == 0) {
      if (endOfBatch)
        buffer[0] = 0;
      else
        BuildHeaderPacket(buffer, HeaderName(name), size);
    } else {
      length = i <= counts.Count1024 ? 1024 : 128;
      auto want = static_cast<uint32_t>(std::min<int64_t>(length, remaining));
      uint32_t done = ahead.Take(buffer, want);
      remaining -= done;
      data = done;
      if (done < want) {
        ShowLine("EOF inattendu !");
        return false;
      }
      std::memset(buffer + want, kPad, length - want);
    }
    if (!SendPacket(port, static_cast<int>(i), length, buffer, mode)) return false;
    acknowledged += static_cast<int32_t>(data);
    if (i == 0 && !endOfBatch && !WaitReceiverStart(port, mode, false)) return false;
  }
  if (endOfBatch) {
    ShowLine("-> Batch transfert complet !");
    return true;
  }
  dos::Close(*file);
  if (!SendEot(port)) {
    if (!StoppedByEscape()) ShowLine("EOT non reçonnu");
    return false;
  }
  ShowLine(" -> Transfert complet !");
  return true;
}

}  // namespace

bool SendFile(uint8_t port, const std::string& name, uint8_t* buffer, bool use1k, bool ymodem, bool flush) {
  WatchForEscape();
  std::string shown = UpToNul(name);
  bool endOfBatch = ymodem && shown.empty();
  dos::File file;
  int32_t size = 0;
  if (!endOfBatch) {
    // Read-only access: a write-protected file is sent like any other.
    uint32_t records = 0;
    if (dos::Open(file, dos::NormalizeDosName(shown), dos::Mode::Read) != dos::Ok ||
        dos::FileSize(file, records) != dos::Ok) {
      console::Write(base::Cp("Impossible d'ouvrir "));
      console::WriteLn(shown);
      return false;
    }
    size = static_cast<int32_t>(std::min<uint32_t>(records, 0x7FFFFFFF));
  }
  ShowLine("XYMODEM : Attente du receveur");
  PacketCounts counts;
  if (!endOfBatch) {
    counts = CountPackets(size, use1k, ymodem);
    ShowLine("Paquets : (" + std::to_string(counts.Count1024) + "x1Ko) + (" + std::to_string(counts.Count128) +
             "x128o)");
  }
  uint8_t mode = kNak;
  bool ok = WaitReceiverStart(port, mode, flush);
  int32_t start = SecondsOfDay();
  int32_t acknowledged = 0;
  if (ok) ok = SendPackets(port, endOfBatch ? nullptr : &file, shown, size, counts, buffer, ymodem, mode, acknowledged);
  if (!endOfBatch) {
    dos::Close(file);
    // After a failure the rate counts what the receiver took, not the file.
    ShowTransferRate(start, ok ? size : acknowledged);
  }
  return ok;
}
