// Terminal input decoder: any byte stream, cut anywhere, with the lone-Esc
// delay passing at any point, gives key words and never crashes or grows.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "console/keydecode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  console::KeyDecoder d;
  console::AddKeySequence(d, "\x1b[25~", 0x5400);
  std::vector<uint16_t> out;
  // The first byte says where the delay passes.
  size_t cut = data[0] % (size + 1);
  for (size_t i = 1; i < size; ++i) {
    console::FeedKeyByte(d, data[i], out);
    if (i == cut) console::KeyDecoderTimeout(d, out);
    if (d.Pending.size() > 64) abort();
  }
  console::KeyDecoderTimeout(d, out);
  if (console::KeyDecoderPending(d)) abort();
  return 0;
}
