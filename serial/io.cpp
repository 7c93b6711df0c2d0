// The program's side of an open port: queueing bytes to send, taking
// received bytes, and the wait for the peer that a key press ends.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>

#include "console/console.h"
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
// slowed by a system call per byte or per packet: a wait on the line lasts
// at most 10 ms, so a key is still noticed within about that. Reading the
// clock costs more than the rest of taking a byte, so bytes that flow look
// at it every 16th time only.
constexpr int kBytesPerClockLook = 16;
Clock::time_point g_lastKeyPoll;
int g_bytesSinceClockLook = 0;
bool KeyWaiting(bool gotByte, int bytes = 1) {
  uint16_t word;
  if (console::PeekKeyWord(word)) return true;
  g_bytesSinceClockLook += bytes;
  if (gotByte && g_bytesSinceClockLook < kBytesPerClockLook) return false;
  g_bytesSinceClockLook = 0;
  auto now = Clock::now();
  if (now - g_lastKeyPoll < kKeyPollInterval) return false;
  g_lastKeyPoll = now;
  return console::KeyPressed();
}

// The first key a wait emptied from the keyboard since TakeWaitKey last
// looked (0: none).
std::atomic<uint16_t> g_waitKey{0};

// A key ended a wait: it is emptied from the keyboard, and kept for
// TakeWaitKey so that the transfer can tell Escape from other keys.
void TakeKeyThatEndsTheWait() {
  uint16_t word = 0;
  if (console::PeekKeyWord(word) || (console::KeyPressed() && console::PeekKeyWord(word))) {
    uint16_t none = 0;
    g_waitKey.compare_exchange_strong(none, word);
  }
  console::FlushKeyboard();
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
  // Bytes the device holds were received too; the service thread may have
  // left them there for the program to read.
  device::DiscardInput(p);
}

// Every send first offers its bytes to the device itself when nothing is
// queued before them: a line that keeps up never waits for the service
// thread. What the device does not take is queued and the thread woken.
void SendByte(uint8_t port, uint8_t value) {
  if (!ValidPort(port)) return;
  PortRecord& p = Ports[port];
  bool start;
  {
    std::lock_guard lock(p.Lock);
    if (!p.IsOpen) return;
    if (device::WriteThrough(p, &value, 1) == 1) return;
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
    // All or none, judged on the ring as if nothing went straight out.
    bool fits = static_cast<size_t>(p.TxCount) + text.size() < p.TxSize;
    size_t direct = fits ? device::WriteThrough(p, reinterpret_cast<const uint8_t*>(text.data()), text.size()) : 0;
    text.remove_prefix(direct);
    if (direct > 0 && text.empty()) return;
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
      done += device::WriteThrough(p, data + done, count - done);
      if (done == count) return true;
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
      TakeKeyThatEndsTheWait();
      return false;
    }
    ShowScreenWhileWaiting();
  }
}

namespace {

// Waits up to the key interval for a received byte. A live line is waited
// on directly, so that a byte wakes the program without passing through
// the service thread, which leaves the device to the program meanwhile.
// A dead or closing line is waited on through the ring only (a hung-up
// device would report itself for ever).
void WaitForLine(PortRecord& p) {
  int fd;
  {
    std::unique_lock lock(p.Lock);
    if (!p.IsOpen || p.RxCount > 0) return;
    if (!device::Usable(p)) {
      p.RxReady.wait_for(lock, kKeyPollInterval, [&] { return !p.IsOpen || p.RxCount > 0; });
      return;
    }
    p.RxWaiting = true;
    p.ProgramReadAt = Clock::now();
    fd = p.Fd;
  }
  // The device alone: a second descriptor in the poll costs more per packet
  // than anything else the program does between a packet and its ACK. A
  // port closed meanwhile by another thread (the exit handler) ends the
  // wait at its time bound at the latest, and its handles are not touched.
  pollfd fds[1] = {{fd, POLLIN, 0}};
  int r = poll(fds, 1, static_cast<int>(kKeyPollInterval.count()));
  bool serviceWaits;
  {
    std::lock_guard lock(p.Lock);
    p.RxWaiting = false;
    serviceWaits = p.ServiceDeferred;
    // The handles are only ours to touch while the port is usable.
    if (device::Usable(p) && r > 0) {
      if (fds[0].revents & POLLIN)
        device::ReadInto(p);
      else if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL))
        p.LineDead = true;
    }
  }
  if (serviceWaits) p.RxTaken.notify_all();
}

}  // namespace

uint8_t ReceiveByte(uint8_t port) {
  if (!ValidPort(port)) return 0;
  PortRecord& p = Ports[port];
  for (;;) {
    uint8_t value = 0;
    bool got;
    {
      std::lock_guard lock(p.Lock);
      if (!p.IsOpen) return 0;
      // An empty ring goes straight to the wait, which returns at once when
      // the device holds bytes: asking the device first would cost a
      // system call for nothing whenever the peer has not answered yet.
      got = ring::TakeRx(p, value);
    }
    if (KeyWaiting(got)) {
      TakeKeyThatEndsTheWait();
      return got ? value : 0;
    }
    if (got) return value;
    ShowScreenWhileWaiting();
    WaitForLine(p);
  }
}

LineWait ReceiveByteWithin(uint8_t port, int timeoutMs, uint8_t& value) {
  if (!ValidPort(port)) return LineWait::Timeout;
  PortRecord& p = Ports[port];
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    bool got;
    {
      std::lock_guard lock(p.Lock);
      if (!p.IsOpen) return LineWait::Timeout;
      got = ring::TakeRx(p, value);
    }
    // A key is looked for between bytes too, as cheaply as ReceiveByte
    // does, so that a line that never stops talking cannot hide it; the
    // byte then waits for the next read.
    if (KeyWaiting(got)) {
      if (got) UngetByte(port, value);
      return LineWait::Key;
    }
    if (got) return LineWait::Byte;
    if (Clock::now() >= deadline) return LineWait::Timeout;
    ShowScreenWhileWaiting();
    WaitForLine(p);
  }
}

void ReceiveBlock(uint8_t port, uint8_t* data, size_t count) {
  size_t done = 0;
  PortRecord* pp = ValidPort(port) ? &Ports[port] : nullptr;
  while (done < count) {
    size_t n = 0;
    bool open = false;
    if (pp) {
      std::lock_guard lock(pp->Lock);
      open = pp->IsOpen;
      if (open) {
        n = ring::TakeRxSome(*pp, data + done, count - done);
      }
    }
    if (!open) {
      std::fill(data + done, data + count, 0);
      return;
    }
    done += n;
    // Bytes taken together are one look at the keyboard: a key changes
    // nothing for bytes that were waiting, and is emptied all the same.
    if (KeyWaiting(n > 0, static_cast<int>(std::min<size_t>(n, kBytesPerClockLook)))) {
      TakeKeyThatEndsTheWait();
      if (n == 0) data[done++] = 0;
      continue;
    }
    if (n > 0) continue;
    ShowScreenWhileWaiting();
    WaitForLine(*pp);
  }
}

uint16_t TakeWaitKey() { return g_waitKey.exchange(0); }

void UngetByte(uint8_t port, uint8_t value) {
  if (!ValidPort(port)) return;
  PortRecord& p = Ports[port];
  std::lock_guard lock(p.Lock);
  if (!p.IsOpen) return;
  ring::UngetRx(p, value);
}
