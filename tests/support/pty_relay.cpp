#include "support/pty_relay.h"

#include <poll.h>
#include <unistd.h>

#include <random>
#include <string>

PtyRelay::PtyRelay(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed) {
  thread_ = std::thread([=, this, &nearEnd, &farEnd] { Run(nearEnd, farEnd, toFar, toNear, seed); });
}

PtyRelay::~PtyRelay() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

void PtyRelay::Run(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> chance(0, 1);
  auto pass = [&](const std::string& in, const FaultRates& r) {
    std::string out;
    for (char c : in) {
      if (chance(rng) < r.Drop) {
        ++faults_;
        continue;
      }
      if (chance(rng) < r.Corrupt) {
        ++faults_;
        c = static_cast<char>(c ^ (1 + rng() % 255));
      }
      out += c;
      if (chance(rng) < r.Repeat) {
        ++faults_;
        out += c;
      }
    }
    return out;
  };
  while (!stop_) {
    pollfd fds[2] = {{nearEnd.Master(), POLLIN, 0}, {farEnd.Master(), POLLIN, 0}};
    if (poll(fds, 2, 20) <= 0) continue;
    char buf[4096];
    if (fds[0].revents & POLLIN) {
      ssize_t n = read(nearEnd.Master(), buf, sizeof buf);
      if (n > 0) farEnd.Send(pass(std::string(buf, static_cast<size_t>(n)), toFar));
    }
    if (fds[1].revents & POLLIN) {
      ssize_t n = read(farEnd.Master(), buf, sizeof buf);
      if (n > 0) nearEnd.Send(pass(std::string(buf, static_cast<size_t>(n)), toNear));
    }
    if ((fds[0].revents | fds[1].revents) & (POLLHUP | POLLERR))
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // an end between two openers
  }
}
