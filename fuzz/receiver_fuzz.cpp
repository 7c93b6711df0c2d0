// The batch receiver fed by an arbitrary byte stream: whatever the sender
// says, the receiver ends (key presses end every wait), never crashes, and
// writes only inside the current folder.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "fuzz_folder.h"
#include "console/console.h"
#include "base/exit.h"
#include "console/headless.h"
#include "screen/settings.h"
#include "serial/serial.h"
#include "transfer/packet.h"
#include "transfer/receiver.h"

namespace {

constexpr uint8_t kPort = 1;

void OpenFakePort() {
  PortRecord& p = Ports[kPort];
  std::lock_guard lock(p.Lock);
  p.TxBuffer.assign(2048, 0);
  p.RxBuffer.assign(2048, 0);
  ring::ResetRings(p);
  p.IsOpen = true;  // no device, no service thread: the test plays the line
}

// Plays the sender once the receiver has sent its start character: the
// bytes go into the receive ring as room allows; afterwards every wait is
// ended by a key, as a user would do.
void PlaySender(const uint8_t* data, size_t size, const std::atomic<bool>& done) {
  PortRecord& p = Ports[kPort];
  for (;;) {
    if (done) return;
    {
      std::lock_guard lock(p.Lock);
      if (p.TxCount > 0) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  size_t fed = 0;
  while (!done) {
    {
      std::lock_guard lock(p.Lock);
      while (fed < size && ring::PutRx(p, data[fed])) ++fed;
      uint8_t sent;
      while (ring::TakeTx(p, sent)) {
      }
    }
    p.RxReady.notify_all();
    if (fed == size) {
      console::PushKey(0x011B);
      p.RxReady.notify_all();
    }
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void EmptyFolder() {
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder(), ec))
    std::filesystem::remove_all(e.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  BackToFuzzFolder();
  EmptyFolder();
  auto& hc = console::headless::Install(25);
  hc.Keys("Enter");
  ResetAppSettings();
  OpenFakePort();
  bool ymodem = data[0] & 1;
  uint8_t startChar = (data[0] & 2) ? kModeCrc : kNak;
  std::string name = ymodem ? "" : "RECU.BIN";
  uint8_t buffer[1025];
  std::atomic<bool> done{false};
  std::thread sender(PlaySender, data + 1, size - 1, std::cref(done));
  try {
    ReceiveFiles(kPort, name, buffer, startChar, ymodem);
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  done = true;
  sender.join();
  {
    std::lock_guard lock(Ports[kPort].Lock);
    Ports[kPort].IsOpen = false;
  }
  // Everything received lies in the folder itself, nothing below or beside it.
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder()))
    if (!e.is_regular_file()) abort();
  return 0;
}
