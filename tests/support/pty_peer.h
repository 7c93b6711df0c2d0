// A pseudo-terminal pair for serial tests: the program opens the slave end
// as its COM port (VORLANE_COM<n> = SlavePath()), and the test plays the
// peer on the master end. Every read has a time limit.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

class PtyPeer {
 public:
  PtyPeer();
  ~PtyPeer();
  PtyPeer(const PtyPeer&) = delete;
  PtyPeer& operator=(const PtyPeer&) = delete;

  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }

  void Send(std::string_view bytes);
  void SendByte(uint8_t b) { Send(std::string(1, static_cast<char>(b))); }
  // Exactly n bytes, or fewer when timeoutMs passes first.
  std::string Read(size_t n, int timeoutMs = 5000);
  // Everything that comes until the line stays quiet for quietMs.
  std::string ReadQuiet(int quietMs, int limitMs = 5000);
  // The peer goes away: the program's end sees a hang-up.
  void CloseMaster();
  void CloseSlave();

 private:
  int master_ = -1;
  int slave_ = -1;  // kept open so the master never sees a hang-up by itself
  std::string slavePath_;
};

// Ends a wait of the program that outlived its time: after ms, pushes Esc
// into the keyboard buffer (as a user would press it) every 200 ms until
// disarmed. Bounds every test that waits on a peer.
class KeyWatchdog {
 public:
  explicit KeyWatchdog(int ms);
  ~KeyWatchdog();
  void Disarm();
  bool Fired() const { return fired_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<bool> fired_{false};
  std::thread thread_;
};

// Points COM port n at a device path for the rest of the test.
void SetComDevice(int port, const std::string& path);
