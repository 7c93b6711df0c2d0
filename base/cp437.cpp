/*
 * Converts text between CP437 bytes, Unicode code points and UTF-8. Two tables drive it: bytes
 * index them directly on the way to Unicode, and a hash map built from the same tables serves the
 * way back. Cp() decodes UTF-8 one character at a time and looks each up in that map, while
 * ToUtf8() takes each byte through the tables and encodes the result. The map is the only state,
 * built at the first lookup and not changed afterwards.
 */
#include "base/cp437.h"

#include <array>
#include <unordered_map>

namespace base {
namespace {

// 00h-1Fh are the glyphs a PC shows for control codes; 7Fh is the house.
constexpr std::array<char32_t, 32> kLow = {0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
                                           0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
                                           0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
                                           0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr std::array<char32_t, 128> kHigh = {0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
                                             0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
                                             0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
                                             0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
                                             0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
                                             0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
                                             0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
                                             0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
                                             0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
                                             0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
                                             0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
                                             0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
                                             0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
                                             0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
                                             0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
                                             0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Built once, on the first call, and never deleted, so the reference stays valid even while other
// static objects are being destroyed.
const std::unordered_map<char32_t, uint8_t>& ReverseMap() {
  static const auto* map = [] {
    auto* m = new std::unordered_map<char32_t, uint8_t>();
    // Starts at 1 because kLow[0] is a space: entering it would map U+0020 to byte 0.
    for (int i = 1; i < 32; ++i) (*m)[kLow[i]] = static_cast<uint8_t>(i);
    (*m)[0x2302] = 0x7F;
    for (int i = 0; i < 128; ++i) (*m)[kHigh[i]] = static_cast<uint8_t>(0x80 + i);
    return m;
  }();
  return *map;
}

}  // namespace

// Byte 0 gives a space, which converts back as 20h, so that byte does not survive a round trip.
char32_t Cp437ToUnicode(uint8_t ch) {
  if (ch < 32) return kLow[ch];
  if (ch == 0x7F) return 0x2302;
  if (ch < 0x80) return ch;
  return kHigh[ch - 0x80];
}

// On false, out keeps its former value.
bool UnicodeToCp437(char32_t cp, uint8_t& out) {
  if (cp < 0x80) {
    out = static_cast<uint8_t>(cp);
    return true;
  }
  const auto& map = ReverseMap();
  auto it = map.find(cp);
  if (it == map.end()) return false;
  out = it->second;
  return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // U+2302 becomes E2 8C 82: the top 4 bits, then two groups of 6.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The caller must keep i below text.size(), since the first byte is read unchecked. After a 0
// return, cp may hold a partial value.
size_t DecodeUtf8(std::string_view text, size_t i, char32_t& cp) {
  // The cast matters where char is signed: C3h would be negative and pass for ASCII.
  auto b = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t c = b(i);
  // A continuation byte (80h-BFh) or F8h and above cannot start a character and gives 0.
  size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    // C3 A9 starts as 3, then 3 << 6 | 29h gives E9h.
    cp = cp << 6 | (b(i + k) & 0x3F);
  }
  // Smallest code point that needs each length, indexed by len: C0 80 decodes to 0, below 80h, and
  // is refused as overlong.
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

std::string Cp(std::string_view utf8) {
  std::string out;
  // Each decoded character adds at most one byte, so this is enough.
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    size_t len = DecodeUtf8(utf8, i, cp);
    if (len == 0) {  // a broken byte is skipped alone
      ++i;
      continue;
    }
    i += len;
    uint8_t ch = 0;
    if (UnicodeToCp437(cp, ch)) out += static_cast<char>(ch);
  }
  return out;
}

std::string ToUtf8(std::string_view cp437, bool glyphs) {
  std::string out;
  // Only an estimate: box-drawing characters take three bytes each, and the string grows if
  // needed.
  out.reserve(cp437.size() * 2);
  for (char c : cp437) {
    auto b = static_cast<uint8_t>(c);
    if (!glyphs && (b < 32 || b == 0x7F))
      out += c;
    else
      AppendUtf8(out, Cp437ToUnicode(b));
  }
  return out;
}

}  // namespace base
