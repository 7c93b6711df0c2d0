#include "console/terminal/input.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "base/exit.h"
#include "console/coarse_clock.h"
#include "console/console.h"
#include "console/keydecode.h"
#include "console/terminal/keys.h"

namespace console::input {
namespace {

using Clock = std::chrono::steady_clock;

struct Reader {
  int Fd = -1;
  int Wake[2] = {-1, -1};  // a resize -> the input wait
  void (*OnWake)() = nullptr;
  std::thread::id MainThread;  // the one that draws; other threads only read keys
  KeyDecoder Decoder;
  std::deque<uint16_t> Queue;  // decoded keys waiting for room in the type-ahead buffer
  Clock::time_point LastByte{};
  std::chrono::nanoseconds LastLook{};  // the coarse clock at the last look without waiting
};

Reader g_reader;
std::mutex g_lock;  // the decoder and its queue (KeyPressed may poll from another thread)
std::atomic<bool> g_active{false};

int MoveQueued() {
  int moved = 0;
  while (!g_reader.Queue.empty() && PushKey(g_reader.Queue.front())) {
    g_reader.Queue.pop_front();
    ++moved;
  }
  return moved;
}

// False when the terminal is gone.
bool ReadBytes() {
  char buf[256];
  ssize_t n = read(g_reader.Fd, buf, sizeof buf);
  if (n < 0) return errno == EINTR || errno == EAGAIN;
  if (n == 0) return false;
  g_reader.LastByte = Clock::now();
  std::vector<uint16_t> words;
  FeedKeyBytes(g_reader.Decoder, std::string_view(buf, static_cast<size_t>(n)), words);
  g_reader.Queue.insert(g_reader.Queue.end(), words.begin(), words.end());
  return true;
}

int MillisecondsUntil(Clock::time_point t) {
  auto d = std::chrono::duration_cast<std::chrono::milliseconds>(t - Clock::now()).count();
  return d < 0 ? 0 : static_cast<int>(d) + 1;
}

void DrainWake(std::unique_lock<std::mutex>& lock) {
  char drain[64];
  while (read(g_reader.Wake[0], drain, sizeof drain) > 0) {
  }
  if (g_reader.OnWake && std::this_thread::get_id() == g_reader.MainThread) {
    lock.unlock();
    g_reader.OnWake();
    lock.lock();
  }
}

// A program at work asks "key pressed?" between small steps (every few
// exchanges of the sort), each time a system call; the terminal is asked
// at most once per clock tick, which no typist notices. True when this look
// can be skipped.
bool LookedThisTick() {
  if (KeyDecoderPending(g_reader.Decoder)) return false;
  if (MoveQueued() > 0 || !g_reader.Queue.empty()) return true;
  auto now = CoarseNow();
  if (now == g_reader.LastLook) return true;
  g_reader.LastLook = now;
  return false;
}

}  // namespace

bool OpenWake() { return pipe2(g_reader.Wake, O_CLOEXEC | O_NONBLOCK) == 0; }

void Wake() {
  char b = 'w';
  ssize_t ignored = write(g_reader.Wake[1], &b, 1);
  (void)ignored;
}

void Start(int fd, void (*onWake)()) {
  std::lock_guard lock(g_lock);
  g_reader.Fd = fd;
  g_reader.OnWake = onWake;
  g_reader.MainThread = std::this_thread::get_id();
  AddTerminfoKeys(g_reader.Decoder);
  g_active = true;
}

void Stop() { g_active = false; }

void Discard() {
  std::lock_guard lock(g_lock);
  g_reader.Queue.clear();
}

// Returns as soon as a key went into the type-ahead buffer, or when the time
// is up. A lone Esc waits kLoneEscDelayMs for a byte that would make it the
// start of a sequence; the wait for it is part of the poll, never a spin.
// One wait over the tty, the lone-Esc timer, the wake pipe and the other
// descriptor, whose order matters: kept whole past the complexity limit.
// NOLINTNEXTLINE(readability-function-cognitive-complexity)
short Poll(int timeoutMs, int other) {
  std::unique_lock lock(g_lock);
  if (!g_active) return 0;
  if (timeoutMs == 0 && other < 0 && LookedThisTick()) return 0;
  const bool forever = timeoutMs < 0;
  const auto deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : timeoutMs);
  const auto escDelay = std::chrono::milliseconds(kLoneEscDelayMs);
  for (bool first = true;; first = false) {
    if (MoveQueued() > 0 || !g_reader.Queue.empty()) return 0;
    if (KeyDecoderPending(g_reader.Decoder) && Clock::now() - g_reader.LastByte >= escDelay) {
      std::vector<uint16_t> words;
      KeyDecoderTimeout(g_reader.Decoder, words);
      g_reader.Queue.insert(g_reader.Queue.end(), words.begin(), words.end());
      continue;
    }
    if (!first && !forever && Clock::now() >= deadline) return 0;
    int wait = forever ? -1 : MillisecondsUntil(deadline);
    if (first && !forever && timeoutMs == 0) wait = 0;
    if (KeyDecoderPending(g_reader.Decoder)) {
      int esc = MillisecondsUntil(g_reader.LastByte + escDelay);
      wait = wait < 0 ? esc : std::min(wait, esc);
    }
    pollfd fds[3] = {{g_reader.Fd, POLLIN, 0}, {g_reader.Wake[0], POLLIN, 0}, {other, POLLIN, 0}};
    int r = poll(fds, other >= 0 ? 3 : 2, wait);
    if (r < 0 && errno != EINTR) return 0;
    if (r <= 0) continue;
    if (fds[1].revents & POLLIN) DrainWake(lock);
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) && !ReadBytes()) {
      // The terminal hung up: end as SIGHUP would.
      lock.unlock();
      base::RunExitHooks();
      _exit(128 + SIGHUP);
    }
    if (other >= 0 && fds[2].revents) {
      MoveQueued();
      return fds[2].revents;
    }
  }
}

}  // namespace console::input
