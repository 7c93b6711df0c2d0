// Kermit attribute packets (A): the file's size and date, and its type
// (binary), as the sender announces them and the receiver reads them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kermit {

struct Attributes {
  int64_t Size = -1;  // bytes; -1 when not given
  std::string Date;   // "yyyymmdd hh:mm:ss", empty when not given
  // The sender converts it as text ('"' type A...): its size on the
  // sender's disk need not be the size that arrives.
  bool Text = false;
};

// The DOS packed date and time (date << 16 | time) as a Kermit date.
std::string KermitDate(uint32_t dosTime);
// The attribute data (before encoding): '1' the size, '#' the date, '"'
// binary with 8-bit bytes.
std::string AttributeData(const Attributes& a);
// Reads what is known of the attributes from the decoded data; unknown
// and damaged fields are left out.
Attributes ParseAttributes(std::string_view data);

}  // namespace kermit
