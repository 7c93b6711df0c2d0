// The program's side of an open port: queueing bytes to send, taking
// received bytes, and the wait for the peer that a key press ends.
#include <unistd.h>

#include <chrono>

#include "screen/console/console.h"
#include "serial/serial.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kKeyPollInterval = std::chrono::milliseconds(10);
constexpr auto kScreenInterval = std::chrono::milliseconds(16);

bool ValidPort(int port) { return port >= 1 && port <= kPortCount; }

void WakeService(PortRecord& p) {
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(p.WakeFd, &one, sizeof one);
}

// The keyboard is asked cheaply (the type-ahead buffer only) at every byte,
// and the terminal itself at most every 10 ms, so that a fast line is not
// slowed by a system call per byte.
Clock::time_point g_lastKeyPoll;
bool KeyWaiting(bool cheapOnly) {
  uint16_t word;
  if (console::PeekKeyWord(word)) return true;
  auto now = Clock::now();
  if (cheapOnly && now - g_lastKeyPoll < kKeyPollInterval) return false;
  g_lastKeyPoll = now;
  return console::KeyPressed();
}

// While the program waits for the line, what it drew must reach the screen.
Clock::time_point g_lastScreen;
uint64_t g_lastScreenChange = ~0ULL;
void ShowScreenWhileWaiting() {
  uint64_t changes = console::ChangeCounter();
  if (changes == g_lastScreenChange) return;
  auto now = Clock::now();
  if (now - g_lastScreen < kScreenInterval) return;
  g_lastScreen = now;
  g_lastScreenChange = changes;
  console::Flush();
}

}  // namespace

void FlushReceive(uint8_t port) {
  if (!ValidPort(port)) return;
  PortRecord& p = Ports[port];
  std::lock_guard lock(p.Lock);
  if (!p.IsOpen) return;
  p.RxHead = p.RxTail = 1;
  p.RxCount = 0;
}

void SendByte(uint8_t port, uint8_t value) {
  if (!ValidPort(port)) return;
  PortRecord& p = Ports[port];
  bool start;
  {
    std::lock_guard lock(p.Lock);
    if (!p.IsOpen) return;
    start = p.TxCount == 0;
    if (!ring::PutTx(p, value)) return;
  }
  // A ring that was not empty is already being sent.
  if (start) WakeService(p);
}

void SendString(uint8_t port, std::string_view text) {
  if (!ValidPort(port)) return;
  if (text.size() > 255) text = text.substr(0, 255);
  PortRecord& p = Ports[port];
  bool start;
  {
    std::lock_guard lock(p.Lock);
    if (!p.IsOpen) return;
    start = p.TxCount == 0;
    if (!ring::PutTxString(p, text) || text.empty()) return;
  }
  if (start) WakeService(p);
}

bool SendBlock(uint8_t port, const uint8_t* data, size_t count) {
  if (!ValidPort(port)) return false;
  PortRecord& p = Ports[port];
  size_t done = 0;
  for (;;) {
    {
      std::unique_lock lock(p.Lock);
      if (!p.IsOpen) return false;
      bool start = p.TxCount == 0;
      size_t n = ring::PutTxSome(p, data + done, count - done);
      done += n;
      if (n > 0 && start) {
        lock.unlock();
        WakeService(p);
        lock.lock();
      }
      if (done == count) return true;
      p.TxRoom.wait_for(lock, kKeyPollInterval, [&] { return !p.IsOpen || p.TxCount < p.TxSize; });
    }
    if (KeyWaiting(false)) {
      console::FlushKeyboard();
      return false;
    }
    ShowScreenWhileWaiting();
  }
}

uint8_t ReceiveByte(uint8_t port) {
  if (!ValidPort(port)) return 0;
  PortRecord& p = Ports[port];
  for (;;) {
    uint8_t value = 0;
    bool got;
    {
      std::lock_guard lock(p.Lock);
      if (!p.IsOpen) return 0;
      got = ring::TakeRx(p, value);
    }
    if (KeyWaiting(got)) {
      console::FlushKeyboard();
      return got ? value : 0;
    }
    if (got) return value;
    ShowScreenWhileWaiting();
    std::unique_lock lock(p.Lock);
    p.RxReady.wait_for(lock, kKeyPollInterval, [&] { return !p.IsOpen || p.RxCount > 0; });
  }
}

void UngetByte(uint8_t port, uint8_t value) {
  if (!ValidPort(port)) return;
  PortRecord& p = Ports[port];
  std::lock_guard lock(p.Lock);
  if (!p.IsOpen) return;
  ring::UngetRx(p, value);
}
