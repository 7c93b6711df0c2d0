/*
 * Builds the data of an attribute packet and reads it back, as fields made of a tag, a length
 * character and a value. A negative size or an empty date is left out when building.
 */
#include "transfer/kermit/attr.h"

#include <cstdio>

#include "transfer/kermit/packet.h"

namespace kermit {

std::string KermitDate(uint32_t dosTime) {
  unsigned date = dosTime >> 16, time = dosTime & 0xFFFF;
  char text[32];
  // Seconds are stored halved and years count from 1980: a date word of 0x5A21 gives 20250101.
  std::snprintf(text, sizeof text, "%04u%02u%02u %02u:%02u:%02u", 1980 + (date >> 9), (date >> 5) & 15, date & 31,
                time >> 11, (time >> 5) & 63, (time & 31) * 2);
  return text;
}

std::string AttributeData(const Attributes& a) {
  std::string out = "\"";
  out += ToChar(2);
  out += "B8";
  if (a.Size >= 0) {
    std::string size = std::to_string(a.Size);
    out += '1';
    out += ToChar(static_cast<int>(size.size()));
    out += size;
  }
  if (!a.Date.empty()) {
    out += '#';
    out += ToChar(static_cast<int>(a.Date.size()));
    out += a.Date;
  }
  return out;
}

Attributes ParseAttributes(std::string_view data) {
  Attributes a;
  size_t i = 0;
  while (i + 1 < data.size()) {
    char tag = data[i];
    int len = UnChar(static_cast<uint8_t>(data[i + 1]));
    i += 2;
    // A length running past the end stops the reading; fields already read are kept.
    if (len < 0 || i + static_cast<size_t>(len) > data.size()) break;
    std::string_view value = data.substr(i, static_cast<size_t>(len));
    i += static_cast<size_t>(len);
    // Eighteen digits fit in int64_t, so stoll cannot throw here.
    if (tag == '1' && !value.empty() && value.size() <= 18 &&
        value.find_first_not_of("0123456789") == std::string_view::npos)
      a.Size = std::stoll(std::string(value));
    if (tag == '#') a.Date = std::string(value);
    if (tag == '"') a.Text = !value.empty() && value[0] == 'A';
  }
  return a;
}

}  // namespace kermit
