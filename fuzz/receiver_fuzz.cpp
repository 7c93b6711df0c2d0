// The batch receiver fed by an arbitrary byte stream: whatever the sender
// says, the receiver ends, never crashes, and writes only inside the
// current folder.
//
// The line is held in memory and its clock only moves when the receiver
// waits. The sender is played as a real one behaves: it starts when the
// receiver asks (the key that answers "Appuyer sur une touche ...", just
// before the start character goes out), and a YMODEM sender sends its
// header packet, then waits for the receiver to ask again before the data.
// When the receiver has taken the last byte nothing more comes: a wait
// then ends as Escape ends it. With the last bytes the user may press
// Escape (bit 2 of the first input byte), which the receiver meets between
// two packets.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/exit.h"
#include "console/headless/headless.h"
#include "fuzz_folder.h"
#include "screen/settings.h"
#include "support/memory_line.h"
#include "transfer/work_area.h"
#include "transfer/xmodem/receiver.h"

namespace {

// The input as the sender's turns: what it sends each time the receiver
// asks. A YMODEM sender's first turn is its header packet (by its first
// byte: 128 or 1024 bytes of data and a CRC); the rest follows the second
// request. An XMODEM sender sends everything at the first.
struct Sender {
  std::string_view Data;
  size_t FirstTurn = 0;
  int Turns = 0;
  bool Escape = false;

  Sender(std::string_view data, bool ymodem, bool escape) : Data(data), FirstTurn(data.size()), Escape(escape) {
    if (ymodem && !data.empty())
      FirstTurn = std::min(data.size(), data[0] == xmodem::kStx ? size_t{3 + 1024 + 2} : size_t{3 + 128 + 2});
  }
  // The receiver asks for its start: this turn's bytes come, the user's key
  // was Enter.
  uint16_t Turn(MemoryLine& line) {
    if (Turns >= 2) return 0;
    size_t from = Turns == 0 ? 0 : FirstTurn;
    size_t to = ++Turns == 1 ? FirstTurn : Data.size();
    line.Send(Data.substr(from, to - from), 10);
    if (Escape && to == Data.size()) line.PressKey(0x011B);
    return '\r';
  }
};

void EmptyFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder(), ec)) std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  BackToFuzzFolder();
  EmptyFolder();
  console::headless::Install(25);
  ResetAppSettings();
  bool ymodem = data[0] & 1;
  uint8_t startChar = (data[0] & 2) ? xmodem::kModeCrc : xmodem::kNak;
  std::string name = ymodem ? "" : "RECU.BIN";
  Sender sender(std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), ymodem, (data[0] & 4) != 0);
  MemoryLine line;
  line.OnKeyWanted = [&](MemoryLine& l) { return sender.Turn(l); };
  xmodem::Session s(line, transfer::ScreenReport());
  try {
    xmodem::ReceiveFiles(s, name, startChar, ymodem);
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  // Everything received lies in the folder itself, nothing below or beside it.
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder()))
    if (!e.is_regular_file()) abort();
  return 0;
}
