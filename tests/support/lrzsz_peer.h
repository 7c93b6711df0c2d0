// lrzsz (sx, rx, sb, rb) as the peer of transfer tests, on one end of a
// socat pseudo-terminal pair. Every process started here runs under
// `timeout`, so none can outlive its test.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// A socat pair of linked pseudo-terminals: A and B are the two device
// links. Stopped (and the links removed) on destruction.
class SocatPair {
 public:
  explicit SocatPair(const std::string& folder, int maxSeconds = 300);
  ~SocatPair();
  SocatPair(const SocatPair&) = delete;
  SocatPair& operator=(const SocatPair&) = delete;
  bool Ready() const { return ready_; }
  std::string A, B;

 private:
  pid_t pid_ = -1;
  bool ready_ = false;
};

// One lrzsz program with standard input and output on tty, working in
// folder, standard error into folder/../<name>.log, the output-flush shim
// preloaded. delayMs lets the program under test get ready first.
class LrzszPeer {
 public:
  LrzszPeer(const std::string& tty, const std::string& folder, const std::vector<std::string>& command,
            int timeoutSeconds, int delayMs = 0);
  ~LrzszPeer();
  LrzszPeer(const LrzszPeer&) = delete;
  LrzszPeer& operator=(const LrzszPeer&) = delete;
  // The exit status (124: timed out), waiting at most ms; -1 when it had to be stopped.
  int Wait(int ms);
  std::string Log() const;

 private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string log_;
};

// True when the lrzsz programs and socat can be run here.
bool LrzszAvailable();
