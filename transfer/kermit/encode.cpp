#include "transfer/kermit/encode.h"

#include "transfer/kermit/packet.h"

namespace kermit {
namespace {

// One byte as it goes on the wire, prefixes included.
void EncodeByte(uint8_t b, const Encoding& e, std::string& out) {
  if (e.Qbin != 0 && (b & 0x80) != 0) {
    out += e.Qbin;
    b &= 0x7F;
  }
  uint8_t low = b & 0x7F;
  if (low < 0x20 || low == 0x7F) {
    out += e.Qctl;
    out += static_cast<char>(Ctl(b));
  } else if (low == static_cast<uint8_t>(e.Qctl) || (e.Qbin != 0 && low == static_cast<uint8_t>(e.Qbin)) ||
             (e.Rept != 0 && low == static_cast<uint8_t>(e.Rept))) {
    out += e.Qctl;
    out += static_cast<char>(b);
  } else {
    out += static_cast<char>(b);
  }
}

}  // namespace

size_t EncodeData(const uint8_t* src, size_t n, const Encoding& e, size_t room, std::string& out) {
  size_t taken = 0;
  std::string unit;
  while (taken < n) {
    size_t run = 1;
    if (e.Rept != 0)
      while (taken + run < n && run < 94 && src[taken + run] == src[taken]) ++run;
    unit.clear();
    EncodeByte(src[taken], e, unit);
    std::string piece;
    // A repeat costs two characters: worth it from three copies on.
    if (run >= 3) {
      piece += e.Rept;
      piece += ToChar(static_cast<int>(run));
      piece += unit;
    } else {
      run = 1;
      piece = unit;
    }
    if (piece.size() > room) {
      // A run that does not fit may still go shorter, byte by byte.
      if (run > 1 && unit.size() <= room) {
        out += unit;
        room -= unit.size();
        ++taken;
        continue;
      }
      break;
    }
    out += piece;
    room -= piece.size();
    taken += run;
  }
  return taken;
}

namespace {

// The character at i after any repeat prefix: its 8th-bit prefix, then its
// control prefix. False when the data ends inside it.
bool DecodeChar(std::string_view data, size_t& i, const Encoding& e, uint8_t& out) {
  const size_t n = data.size();
  if (i >= n) return false;
  auto c = static_cast<uint8_t>(data[i++]);
  uint8_t high = 0;
  if (e.Qbin != 0 && c == static_cast<uint8_t>(e.Qbin)) {
    if (i >= n) return false;
    high = 0x80;
    c = static_cast<uint8_t>(data[i++]);
  }
  if (c == static_cast<uint8_t>(e.Qctl)) {
    if (i >= n) return false;
    c = static_cast<uint8_t>(data[i++]);
    // '?' to '_' (and their 8th-bit forms) stand for controls; any other
    // character after the prefix is itself.
    uint8_t low = c & 0x7F;
    if (low >= 0x3F && low <= 0x5F) c = Ctl(c);
  }
  out = static_cast<uint8_t>(c | high);
  return true;
}

}  // namespace

bool DecodeData(std::string_view data, const Encoding& e, std::string& out) {
  size_t i = 0;
  const size_t n = data.size();
  while (i < n) {
    int count = 1;
    if (e.Rept != 0 && static_cast<uint8_t>(data[i]) == static_cast<uint8_t>(e.Rept)) {
      ++i;
      if (i >= n) return false;
      count = UnChar(static_cast<uint8_t>(data[i++]));
      if (count < 1 || count > 94 || i >= n) return false;
    }
    uint8_t c = 0;
    if (!DecodeChar(data, i, e, c)) return false;
    out.append(static_cast<size_t>(count), static_cast<char>(c));
  }
  return true;
}

}  // namespace kermit
