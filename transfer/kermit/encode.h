// The data field of Kermit packets: control prefixing (C0, DEL and their
// 8th-bit forms), 8th-bit prefixing when agreed, repeat counts when agreed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kermit {

// The prefixes of one direction; 0 for a prefix that is not in use.
struct Encoding {
  char Qctl = '#';
  char Qbin = 0;
  char Rept = 0;
};

// Encodes from src as many bytes as fit in at most room characters,
// never cutting a prefixed byte or a repeat in two; appends to out and
// returns how many bytes of src were taken.
size_t EncodeData(const uint8_t* src, size_t n, const Encoding& e, size_t room, std::string& out);
// Decodes a data field; false when it is malformed (a prefix with nothing
// after it, a repeat count of 0).
bool DecodeData(std::string_view data, const Encoding& e, std::string& out);

}  // namespace kermit
