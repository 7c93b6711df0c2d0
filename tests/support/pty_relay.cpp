#include "support/pty_relay.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>

using Clock = std::chrono::steady_clock;

namespace {

// The bytes as the faulty line passes them on: each one dropped, corrupted
// or repeated by its rate; faults counts every fault made.
std::string WithFaults(const char* in, size_t n, const FaultRates& rates, std::mt19937& rng, std::atomic<int>& faults) {
  std::string out;
  if (rates.Corrupt <= 0 && rates.Drop <= 0 && rates.Repeat <= 0) return out.assign(in, n);
  std::uniform_real_distribution<double> chance(0, 1);
  for (size_t i = 0; i < n; ++i) {
    char c = in[i];
    if (chance(rng) < rates.Drop) {
      ++faults;
      continue;
    }
    if (chance(rng) < rates.Corrupt) {
      ++faults;
      c = static_cast<char>(c ^ (1 + rng() % 255));
    }
    out += c;
    if (chance(rng) < rates.Repeat) {
      ++faults;
      out += c;
    }
  }
  return out;
}

}  // namespace

PtyRelay::PtyRelay(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed) {
  Start(nearEnd, farEnd, toFar, toNear, seed);
}

PtyRelay::PtyRelay(PtyPeer& nearEnd, PtyPeer& farEnd, double bytesPerSecond) : bps_(bytesPerSecond) {
  Start(nearEnd, farEnd, {}, {}, 1);
}

PtyRelay::~PtyRelay() {
  stop_ = true;
  for (auto& t : threads_)
    if (t.joinable()) t.join();
}

void PtyRelay::Start(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed) {
  threads_[0] = std::thread([=, this, &nearEnd, &farEnd] { Pump({&nearEnd, &farEnd, toFar, seed}); });
  threads_[1] = std::thread([=, this, &nearEnd, &farEnd] { Pump({&farEnd, &nearEnd, toNear, ~seed}); });
}

// Writes all of data unless the relay stops: the destination may be slow
// to read.
bool PtyRelay::WriteAll(int fd, const char* data, size_t n) {
  while (n > 0 && !stop_) {
    ssize_t w = write(fd, data, n);
    if (w > 0) {
      data += w;
      n -= static_cast<size_t>(w);
      continue;
    }
    pollfd p{fd, POLLOUT, 0};
    poll(&p, 1, 20);
  }
  return n == 0;
}

void PtyRelay::Pump(Direction d) {
  std::mt19937 rng(d.Seed);
  auto pass = [&](const char* in, size_t n) { return WithFaults(in, n, d.Rates, rng, faults_); };
  char buf[65536];
  // Paced: a UART's worth of bytes held at a time; the rest waits in the
  // sender's pseudo-terminal, as in a tty's output buffer.
  const size_t chunk = bps_ > 0 ? 16 : sizeof buf;
  const auto perByte =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bps_ > 0 ? 1.0 / bps_ : 0));
  Clock::time_point lineFree = Clock::now();
  while (!stop_) {
    const int from = d.From->Master(), to = d.To->Master();
    // Bytes already waiting kept the line busy: they follow the last ones
    // without a gap, however late this thread woke. Only a line that went
    // idle starts again from now.
    pollfd p{from, POLLIN, 0};
    bool waiting = poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
    if (!waiting && (poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))) {
      if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // an end between two openers
      continue;
    }
    Clock::time_point arrival = waiting ? lineFree : Clock::now();
    ssize_t n = read(from, buf, chunk);
    if (n <= 0) {
      // No program holds the other side open right now (EIO): wait for one.
      if (n < 0 && errno != EAGAIN && errno != EINTR) std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    std::string out = pass(buf, static_cast<size_t>(n));
    moved_ += out.size();
    if (bps_ <= 0) {
      WriteAll(to, out.data(), out.size());
      continue;
    }
    // A byte put on an idle line arrives one character time later; bytes
    // back to back arrive one character time apart.
    Clock::time_point due = std::max(arrival, lineFree);
    for (size_t i = 0; i < out.size() && !stop_; ++i) {
      due += perByte;
      std::this_thread::sleep_until(due);
      WriteAll(to, out.data() + i, 1);
    }
    lineFree = due;
  }
}
