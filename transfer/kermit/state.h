// The state of one Kermit conversation, shared by the packet exchange
// (transfer/kermit/session.h) and what the work area shows of it
// (transfer/kermit/show.h): the agreed parameters, the sequence and check
// in force, why it failed, the progress of the file in flight.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/kermit/init.h"
#include "transfer/kermit/packet.h"
#include "transfer/link.h"

namespace kermit {

// The program's choices for its side of the conversation; one instance,
// reset for tests.
struct Options {
  int Check = 3;           // block check asked for when sending
  bool Repeat = true;      // repeat counts offered
  int OurTimeoutS = 10;    // how long the peer is asked to wait for us
  int FirstWaitMs = 5000;  // the wait for a reply before the peer's own time-out is known
  int PauseMs = 300;       // between the end of one exchange and a new command
};
extern Options KermitOptions;
void ResetKermitOptions();

// Why a conversation ended badly, for the outcome line.
enum class Failure { None, Stopped, Retries, PeerError, Protocol, File };

// What the work area shows of the file in flight (transfer/kermit/show.h).
struct Progress {
  int64_t Done = 0;       // bytes of the file moved: stored, or acknowledged by the receiver
  int64_t Size = -1;      // the file's size; -1 when not known
  int64_t StartMs = 0;    // the clock when the file began
  bool LineOpen = false;  // the counter's line holds the cursor
  bool Counting = false;  // a file (or a reply) is in flight: the counter shows its bytes
};

struct Session {
  explicit Session(transfer::Line& line) : Line(line) {}
  transfer::Line& Line;
  Agreed P;  // Negotiate's result once the Send-Init exchange is over
  bool Negotiated = false;
  int Check = 1;  // the block check of the packets in flight
  int Seq = 0;    // the packet expected (receiving) or in flight (sending)
  FrameParser Parser;
  std::string LastReply;  // the receiver's last packet, sent again for a repeat
  int Packets = 0;        // shown by the counter
  Failure Why = Failure::None;
  std::string PeerText;  // the text of the peer's error packet
  Progress Shown;
  bool PeerHeard = false;  // a packet of the peer was read in this conversation
  bool HintShown = false;  // what to check when nothing answers was shown

  int WaitMs() const { return Negotiated ? P.PeerTimeoutS * 1000 : KermitOptions.FirstWaitMs; }
};

}  // namespace kermit
