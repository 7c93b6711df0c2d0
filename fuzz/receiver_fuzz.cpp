// The batch receiver fed by an arbitrary byte stream: whatever the sender
// says, the receiver ends (a key press or the end of the line ends every
// wait), never crashes, and writes only inside the current folder.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <mutex>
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
// bytes go into the receive ring as room allows. When the receiver has
// taken the last of them the line goes quiet for good, which the harness
// plays by closing the port: every later wait then ends at once with 0, as
// a wait ended by a key does, instead of lasting the key-poll interval of
// real time each. With the last bytes the user may press Escape (bit 2 of
// the first input byte), which the receiver meets between two packets.
void PlaySender(const uint8_t* data, size_t size, bool escape, const std::atomic<bool>& done) {
  PortRecord& p = Ports[kPort];
  for (;;) {
    if (done) return;
    {
      std::lock_guard lock(p.Lock);
      if (p.TxCount > 0) break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
  size_t fed = 0;
  while (!done) {
    bool quiet;
    {
      std::lock_guard lock(p.Lock);
      while (fed < size && ring::PutRx(p, data[fed])) ++fed;
      uint8_t sent;
      while (ring::TakeTx(p, sent)) {
      }
      quiet = fed == size && p.RxCount == 0;
      if (quiet) {
        if (escape) console::PushKey(0x011B);
        p.IsOpen = false;
      }
    }
    p.RxReady.notify_all();
    if (quiet) return;
    std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

// One player thread for the whole fuzzing run, given each input in turn:
// starting a thread per input would cost more than most inputs do.
class Player {
 public:
  void Start(const uint8_t* data, size_t size, bool escape) {
    std::unique_lock lock(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    data_ = data, size_ = size, escape_ = escape;
    done_ = false;
    busy_ = true;
    cv_.notify_all();
  }
  // The receiver has returned: the player stops where it is.
  void Finish() {
    done_ = true;
    std::unique_lock lock(m_);
    cv_.wait(lock, [this] { return !busy_; });
  }

 private:
  void Loop() {
    for (;;) {
      {
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return busy_; });
      }
      PlaySender(data_, size_, escape_, done_);
      std::lock_guard lock(m_);
      busy_ = false;
      cv_.notify_all();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  bool escape_ = false;
  bool busy_ = false;
  std::atomic<bool> done_{false};
};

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
  static Player* player = new Player;  // lives as long as the process
  player->Start(data + 1, size - 1, (data[0] & 4) != 0);
  try {
    ReceiveFiles(kPort, name, buffer, startChar, ymodem);
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  player->Finish();
  {
    std::lock_guard lock(Ports[kPort].Lock);
    Ports[kPort].IsOpen = false;
  }
  // Everything received lies in the folder itself, nothing below or beside it.
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder()))
    if (!e.is_regular_file()) abort();
  return 0;
}
