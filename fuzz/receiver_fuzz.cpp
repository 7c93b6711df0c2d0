// The batch receiver fed by an arbitrary byte stream: whatever the sender
// says, the receiver ends (a key press or the end of the line ends every
// wait), never crashes, and writes only inside the current folder.
//
// The sender is played as a real one behaves: it starts when the receiver
// asks (the key that answers "Appuyer sur une touche ...", just before the
// start character goes out), and a YMODEM sender sends its header packet,
// then waits for the receiver to ask again before the data. When the
// receiver has taken the last byte the line goes quiet for good, which the
// harness plays by closing the port: every later wait then ends at once
// with 0, as a wait ended by a key does, instead of lasting the key-poll
// interval of real time each. With the last bytes the user may press Escape
// (bit 2 of the first input byte), which the receiver meets between two
// packets.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "base/exit.h"
#include "console/console.h"
#include "console/headless/headless.h"
#include "fuzz_folder.h"
#include "screen/settings.h"
#include "serial/serial.h"
#include "transfer/xmodem/packet.h"
#include "transfer/xmodem/receiver.h"

namespace {

constexpr uint8_t kPort = 1;
constexpr uint16_t kRingSize = 8192;  // an input of -max_len=4096 fits whole

void OpenFakePort() {
  PortRecord& p = Ports[kPort];
  std::lock_guard lock(p.Lock);
  p.TxSize = p.RxSize = kRingSize;
  p.TxBuffer.assign(kRingSize, 0);
  p.RxBuffer.assign(kRingSize, 0);
  ring::ResetRings(p);
  p.IsOpen = true;  // no device, no service thread: the test plays the line
}

// The input as the sender's turns: what it sends each time the receiver
// asks. A YMODEM sender's first turn is its header packet (by its first
// byte: 128 or 1024 bytes of data and a CRC); the rest follows the second
// request. An XMODEM sender sends everything at the first. Everything here
// is read and changed with the port's Lock held.
struct Sender {
  const uint8_t* Data = nullptr;
  size_t Size = 0, Fed = 0, FirstTurn = 0, TurnEnd = 0;
  int Turns = 0;
  size_t Replies = 0;  // bytes the receiver sent
  uint8_t LastReply = 0;

  void Reset(const uint8_t* data, size_t size, bool ymodem) {
    Data = data, Size = size, Fed = 0, TurnEnd = 0, Turns = 0, Replies = 0, LastReply = 0;
    FirstTurn = size;
    if (ymodem && size > 0) FirstTurn = std::min(size, data[0] == kStx ? size_t{3 + 1024 + 2} : size_t{3 + 128 + 2});
  }
  // The receiver asks: this turn's bytes go into the ring.
  void Turn(PortRecord& p) {
    TurnEnd = ++Turns == 1 ? FirstTurn : Size;
    Feed(p);
  }
  void Feed(PortRecord& p) {
    while (Fed < TurnEnd && ring::PutRx(p, Data[Fed])) ++Fed;
  }
  void TakeReplies(PortRecord& p) {
    for (uint8_t b; ring::TakeTx(p, b); ++Replies) LastReply = b;
  }
  // Nothing more will come from this side: the turns are over, or the
  // receiver answered the header with something else than the ACK after
  // which it asks for the rest (its start character was the first reply).
  bool Quiet(const PortRecord& p) const {
    if (Turns == 0 || Fed < TurnEnd || p.RxCount > 0) return false;
    return TurnEnd == Size || (Replies >= 2 && LastReply != kAck);
  }
};
Sender g_sender;

// The key that starts the transfer is the sender's cue.
struct SenderConsole : console::headless::HeadlessConsole {
  void PollInput(int timeout_ms, bool blocking) override {
    if (blocking && g_sender.Turns < 2) {
      std::lock_guard lock(Ports[kPort].Lock);
      g_sender.Turn(Ports[kPort]);
    }
    HeadlessConsole::PollInput(timeout_ms, blocking);
  }
};

// Watches the line: what the receiver sends is taken off, and once the
// sender has said everything and the receiver has taken it, the line goes
// quiet (see the top). One thread for the whole fuzzing run: starting one
// per input would cost more than most inputs do.
class LineWatch {
 public:
  void Start(bool escape) {
    std::lock_guard lock(m_);
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
    escape_ = escape;
    done_ = false;
    busy_ = true;
    cv_.notify_all();
  }
  // The receiver has returned: the watch stops where it is.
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
      Watch();
      std::lock_guard lock(m_);
      busy_ = false;
      cv_.notify_all();
    }
  }
  void Watch() {
    PortRecord& p = Ports[kPort];
    while (!done_) {
      bool quiet;
      {
        std::lock_guard lock(p.Lock);
        g_sender.Feed(p);
        g_sender.TakeReplies(p);
        quiet = g_sender.Quiet(p);
        if (quiet) {
          if (escape_) console::PushKey(0x011B);
          p.IsOpen = false;
        }
      }
      if (quiet) {
        p.RxReady.notify_all();
        return;
      }
      std::this_thread::yield();
    }
  }
  std::mutex m_;
  std::condition_variable cv_;
  std::thread thread_;
  bool escape_ = false;
  bool busy_ = false;
  std::atomic<bool> done_{false};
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
  static std::unique_ptr<SenderConsole> hc;
  console::SetBackend(nullptr);
  hc = std::make_unique<SenderConsole>();
  console::SetBackend(hc.get());
  hc->Keys("Enter Enter");  // the start of the transfer and of its file
  ResetAppSettings();
  OpenFakePort();
  bool ymodem = data[0] & 1;
  uint8_t startChar = (data[0] & 2) ? kModeCrc : kNak;
  std::string name = ymodem ? "" : "RECU.BIN";
  uint8_t buffer[1025];
  {
    std::lock_guard lock(Ports[kPort].Lock);
    g_sender.Reset(data + 1, size - 1, ymodem);
  }
  static LineWatch* watch = new LineWatch;  // lives as long as the process
  watch->Start((data[0] & 4) != 0);
  try {
    ReceiveFiles(kPort, name, buffer, startChar, ymodem);
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  watch->Finish();
  {
    std::lock_guard lock(Ports[kPort].Lock);
    Ports[kPort].IsOpen = false;
  }
  // Everything received lies in the folder itself, nothing below or beside it.
  for (const auto& e : std::filesystem::directory_iterator(FuzzFolder()))
    if (!e.is_regular_file()) abort();
  return 0;
}
