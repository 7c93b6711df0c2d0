// A faulty line between two pseudo-terminals: what one end sends reaches
// the other with bytes corrupted, dropped or repeated at a set rate, from a
// fixed seed so that a failing run can be replayed.
#pragma once
#include <atomic>
#include <cstdint>
#include <thread>

#include "support/pty_peer.h"

struct FaultRates {
  double Corrupt = 0, Drop = 0, Repeat = 0;  // probability per byte
};

class PtyRelay {
 public:
  // near: the program's end; far: the peer's. toFar applies to what the
  // program sends, toNear to what comes back.
  PtyRelay(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed);
  ~PtyRelay();
  PtyRelay(const PtyRelay&) = delete;
  PtyRelay& operator=(const PtyRelay&) = delete;
  int Faults() const { return faults_; }

 private:
  void Run(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed);
  std::atomic<bool> stop_{false};
  std::atomic<int> faults_{0};
  std::thread thread_;
};
