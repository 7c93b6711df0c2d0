// The Kermit packet decoder and the Kermit receiver (and sender and
// client) fed by an arbitrary byte stream from the peer: whatever it says,
// the conversation ends, never crashes, and writes only plain files inside
// the current folder. The line is held in memory (tests/support) and time
// never passes: a wait with nothing left to read ends as a key press
// (Escape) ends it.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/exit.h"
#include "console/headless/headless.h"
#include "fuzz_folder.h"
#include "support/memory_line.h"
#include "transfer/kermit/attr.h"
#include "transfer/kermit/client.h"
#include "transfer/kermit/encode.h"
#include "transfer/kermit/init.h"
#include "transfer/kermit/packet.h"
#include "transfer/kermit/receive.h"
#include "transfer/kermit/send.h"

namespace {

// What the peer says comes after any drop of the input.
struct FuzzLine : MemoryLine {
  void Flush() override {}
};

void EmptyFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder(), ec)) std::filesystem::remove_all(e.path(), ec);
}

// The decoders on their own, on the whole input.
void Decoders(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  kermit::FrameParser parser;
  kermit::Frame f;
  kermit::Packet p;
  for (size_t i = 0; i < size; ++i)
    if (parser.Feed(data[i], f) == kermit::FrameParser::Result::Frame)
      for (int check = 1; check <= 3; ++check) kermit::CheckFrame(f, check, p);
  std::string out;
  kermit::DecodeData(text, kermit::Encoding{'#', '&', '~'}, out);
  kermit::ParseInit(text);
  kermit::ParseAttributes(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  Decoders(data, size);
  BackToFuzzFolder();
  EmptyFolder();
  console::headless::Install(25);
  FuzzLine line;
  line.Send(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  line.IdleLimitMs = 0;  // no time passes: a wait with nothing left ends as Escape
  kermit::Session s(line);
  try {
    std::string text;
    switch (data[0] % 5) {
      case 0: {
        kermit::Sink files;
        kermit::ReceiveBatch(s, files, nullptr);
        break;
      }
      case 1: {
        kermit::Sink files;
        kermit::GetFiles(s, "PROG", files);
        break;
      }
      case 2: kermit::RemoteDirectory(s, text); break;
      case 3: kermit::Finish(s); break;
      default: {
        static const uint8_t kFile[] = "\x00\x01\x1A#&~~~~~~\x7F\x80\x81\xFF plain text";
        WriteFuzzFile("SRC.BIN", kFile, sizeof kFile);
        kermit::SendBatch(s, {"SRC.BIN"});
      }
    }
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder()))
    if (!e.is_regular_file()) abort();
  return 0;
}
