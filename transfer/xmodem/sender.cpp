#include "transfer/xmodem/sender.h"

#include <algorithm>
#include <cstring>

#include "dos/dos.h"
#include "transfer/names.h"

namespace xmodem {

using transfer::Note;

PacketCounts CountPackets(int32_t size, bool use1k, bool ymodem) {
  PacketCounts c;
  if (ymodem && size == 0) return c;
  c.Count1024 = use1k ? size / 1024 : 0;
  // Truncation toward zero makes an empty remainder one padding packet.
  c.Count128 = (size - 1 - c.Count1024 * 1024) / 128 + 1;
  return c;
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

// The data exchange of one file, after the wait for the receiver. Reports
// what went wrong; true when every packet and the EOT were acknowledged.
// acknowledged: the file's bytes in the data packets the receiver took.
bool SendPackets(Session& s, dos::File& file, const std::string& name, int32_t size, PacketCounts counts, bool ymodem,
                 uint8_t& mode, int32_t& acknowledged) {
  int64_t last = static_cast<int64_t>(counts.Count1024) + counts.Count128;
  int64_t remaining = size;
  static ReadAhead ahead;  // static: too big for the stack of a command
  ahead.Reset(&file);
  for (int64_t i = ymodem ? 0 : 1; i <= last; ++i) {
    s.Show.Counter(i);
    uint16_t length = 128;
    uint32_t data = 0;
    if (i == 0) {
      BuildHeaderPacket(s.Buffer, HeaderName(name), size);
    } else {
      length = i <= counts.Count1024 ? 1024 : 128;
      auto want = static_cast<uint32_t>(std::min<int64_t>(length, remaining));
      uint32_t done = ahead.Take(s.Buffer, want);
      remaining -= done;
      data = done;
      if (done < want) {
        s.Show.Say(Note::UnexpectedEnd);
        return false;
      }
      std::memset(s.Buffer + want, kPad, length - want);
    }
    if (!SendPacket(s, static_cast<int>(i), length, s.Buffer, mode)) return false;
    acknowledged += static_cast<int32_t>(data);
    if (i == 0 && !WaitReceiverStart(s, mode, false)) return false;
  }
  dos::Close(file);
  if (!SendEot(s)) {
    if (!s.Stopped) s.Show.Say(Note::EotUnanswered);
    return false;
  }
  s.Show.Say(Note::Complete);
  return true;
}

}  // namespace

bool SendFile(Session& s, const std::string& name, bool use1k, bool ymodem, bool flush) {
  Watch(s);
  std::string shown = name.substr(0, name.find('\0'));
  dos::File file;
  // Read-only access: a write-protected file is sent like any other.
  uint32_t records = 0;
  if (dos::Open(file, dos::NormalizeDosName(shown), dos::Mode::Read) != dos::Ok ||
      dos::FileSize(file, records) != dos::Ok) {
    s.Show.Say(Note::CannotOpenToSend, shown);
    return false;
  }
  auto size = static_cast<int32_t>(std::min<uint32_t>(records, 0x7FFFFFFF));
  s.Show.Say(Note::WaitingForReceiver);
  PacketCounts counts = CountPackets(size, use1k, ymodem);
  s.Show.Counts(counts.Count1024, counts.Count128);
  uint8_t mode = kNak;
  bool ok = WaitReceiverStart(s, mode, flush);
  int32_t start = s.Line.SecondsOfDay();
  int32_t acknowledged = 0;
  if (ok) ok = SendPackets(s, file, shown, size, counts, ymodem, mode, acknowledged);
  dos::Close(file);
  // After a failure the rate counts what the receiver took, not the file.
  s.Show.Rate(transfer::SecondsSince(start, s.Line.SecondsOfDay()), ok ? size : acknowledged);
  return ok;
}

bool SendBatchEnd(Session& s) {
  Watch(s);
  s.Show.Say(Note::WaitingForReceiver);
  uint8_t mode = kNak;
  if (!WaitReceiverStart(s, mode, false)) return false;
  s.Show.Counter(0);
  s.Buffer[0] = 0;
  if (!SendPacket(s, 0, 128, s.Buffer, mode)) return false;
  s.Show.Say(Note::BatchComplete);
  return true;
}

}  // namespace xmodem
