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

// How long a line may stay quiet before a wait on it sleeps with the
// keyboard, and the longest such sleep (a port closed meanwhile by another
// thread, the exit handler, ends the wait at that bound at the latest).
constexpr auto kQuietAfter = std::chrono::milliseconds(20);
constexpr auto kLongestSleep = std::chrono::milliseconds(1000);
constexpr auto kNoDeadline = Clock::time_point::max();

// Waits for a received byte until the deadline at the latest. A live line
// is waited on directly, so that a byte wakes the program without passing
// through the service thread, which leaves the device to the program
// meanwhile. While bytes flow the device is waited on alone, at most the
// key interval at a time: a second descriptor in the poll costs more per
// packet than anything else the program does between a packet and its ACK,
// and the keyboard is looked at between the waits. A line gone quiet is
// waited on together with the keyboard in one poll, until a byte, a key or
// the deadline: the process sleeps through a peer that does not answer
// instead of waking every few milliseconds. A dead or closing line is
// waited on through the ring only (a hung-up device would report itself
// for ever).
void WaitForLine(PortRecord& p, Clock::time_point deadline) {
  int fd;
  bool sleep;
  auto now = Clock::now();
  {
    std::unique_lock lock(p.Lock);
    if (!p.IsOpen || p.RxCount > 0) return;
    if (!device::Usable(p)) {
      p.RxReady.wait_for(lock, kKeyPollInterval, [&] { return !p.IsOpen || p.RxCount > 0; });
      return;
    }
    sleep = now - p.LastReceiveAt >= kQuietAfter;
    p.RxWaiting = true;
    p.ProgramSleeps = sleep;
    p.ProgramReadAt = now;
    fd = p.Fd;
  }
  short revents = 0;
  bool woken = false;  // a sleep that a byte or a key ended
  if (sleep) {
    auto until = deadline == kNoDeadline ? now + kLongestSleep : std::min(deadline, now + kLongestSleep);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    revents = console::WaitForKeyOr(fd, static_cast<int>(std::max<int64_t>(ms, 0)) + (until > now ? 1 : 0));
    g_lastKeyPoll = Clock::now();  // the keyboard was watched all along
    uint16_t word;
    woken = revents != 0 || console::PeekKeyWord(word);
  } else {
    // The port's handles are not touched by a wait that another thread
    // closed it under: they are looked at again below, under the Lock.
    pollfd fds[1] = {{fd, POLLIN, 0}};
    if (poll(fds, 1, static_cast<int>(kKeyPollInterval.count())) > 0) revents = fds[0].revents;
  }
  bool serviceWaits;
  {
    std::lock_guard lock(p.Lock);
    p.RxWaiting = false;
    p.ProgramSleeps = false;
    p.ProgramReadAt = Clock::now();
    serviceWaits = p.ServiceDeferred;
    // The handles are only ours to touch while the port is usable.
    if (device::Usable(p) && revents != 0) {
      if (revents & POLLIN)
        device::ReadInto(p);
      else if (revents & (POLLHUP | POLLERR | POLLNVAL))
        p.LineDead = true;
    }
  }
  if (serviceWaits) p.RxTaken.notify_all();
  // The service thread slept as long as the program did: once a byte or a
  // key ends the sleep (and perhaps the program's reads) it looks at the
  // device again. A sleep that reached its bound is followed by another
  // wait or by a time-out the caller acts on, and the next read takes what
  // came meanwhile from the device itself.
  if (woken) WakeService(p);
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
    WaitForLine(p, kNoDeadline);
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
    WaitForLine(p, deadline);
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
    WaitForLine(*pp, kNoDeadline);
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
