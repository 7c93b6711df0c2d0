// A line between two pseudo-terminals, for the tests and the benchmarks:
// what one end's program sends reaches the other end's program, through
// one thread per direction. It may corrupt, drop or repeat bytes at a set
// rate, from a fixed seed (a direction's faults depend only on the bytes
// that went that way, so a failing run can be replayed), and it may pace
// the bytes as a serial line of a given speed does.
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
  // A line without faults. bytesPerSecond 0 copies as fast as it can;
  // otherwise one byte goes through every 1/bytesPerSecond second in each
  // direction, as on a line of ten times that many baud (8N1).
  PtyRelay(PtyPeer& nearEnd, PtyPeer& farEnd, double bytesPerSecond);
  ~PtyRelay();
  PtyRelay(const PtyRelay&) = delete;
  PtyRelay& operator=(const PtyRelay&) = delete;
  int Faults() const { return faults_; }
  // Bytes delivered so far, both directions together.
  uint64_t Moved() const { return moved_; }

 private:
  struct Direction {
    PtyPeer* From;
    PtyPeer* To;
    FaultRates Rates;
    uint32_t Seed;
  };
  void Start(PtyPeer& nearEnd, PtyPeer& farEnd, FaultRates toFar, FaultRates toNear, uint32_t seed);
  void Pump(Direction d);
  bool WriteAll(int fd, const char* data, size_t n);
  double bps_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> faults_{0};
  std::atomic<uint64_t> moved_{0};
  std::thread threads_[2];
};
