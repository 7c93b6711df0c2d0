/*
 * Plays the far side of a serial line in tests through the master end of a pseudo-terminal, and
 * supplies a thread that presses a key when a wait lasts too long. The master is non-blocking, so
 * Send and Read loop over poll and short transfers until done or out of time; ReadQuiet is built
 * on Read. CloseMaster sets the descriptor to -1, which also ends those loops.
 */
#include "support/pty_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

#include "console/console.h"

PtyPeer::PtyPeer() {
  char name[256];
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  // The peers a test starts open the slave by its name; they must not hold
  // this process's ends.
  fcntl(master_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_, F_SETFD, FD_CLOEXEC);
}

PtyPeer::~PtyPeer() {
  CloseMaster();
  CloseSlave();
}

// Bytes not accepted within 5 seconds are dropped without an error.
void PtyPeer::Send(std::string_view bytes) {
  size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (done < bytes.size() && master_ >= 0 && std::chrono::steady_clock::now() < deadline) {
    ssize_t n = write(master_, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
    } else {
      pollfd p{master_, POLLOUT, 0};
      poll(&p, 1, 10);
    }
  }
}

std::string PtyPeer::Read(size_t n, int timeoutMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (out.size() < n && master_ >= 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buf[4096];
    // Never takes more than n bytes in all, so later ones stay for the next call.
    ssize_t got = read(master_, buf, std::min(sizeof buf, n - out.size()));
    if (got > 0)
      out.append(buf, static_cast<size_t>(got));
    else if (got < 0 && errno != EAGAIN)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // slave not open right now
  }
  return out;
}

// Quiet means that one Read got nothing for a whole quietMs. The limit is checked between pieces,
// so the call can run over it by up to about quietMs.
std::string PtyPeer::ReadQuiet(int quietMs, int limitMs) {
  std::string out;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::string piece = Read(4096, quietMs);
    if (piece.empty()) break;
    out += piece;
  }
  return out;
}

void PtyPeer::CloseMaster() {
  if (master_ >= 0) close(master_);
  master_ = -1;
}

void PtyPeer::CloseSlave() {
  if (slave_ >= 0) close(slave_);
  slave_ = -1;
}

KeyWatchdog::KeyWatchdog(int ms) {
  thread_ = std::thread([this, ms] {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop_) {
      if (std::chrono::steady_clock::now() >= deadline) {
        fired_ = true;
        console::PushKey(0x011B);
        deadline += std::chrono::milliseconds(200);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  });
}

KeyWatchdog::~KeyWatchdog() { Disarm(); }

// After the join no more keys are pushed; the thread notices stop_ within about one 20 ms sleep. A
// second call, as from the destructor, does nothing more.
void KeyWatchdog::Disarm() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void SetComDevice(int port, const std::string& path) {
  setenv(("VORLANE_COM" + std::to_string(port)).c_str(), path.c_str(), 1);
}
