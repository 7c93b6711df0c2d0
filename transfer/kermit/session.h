// One Kermit conversation over a line: sending packets, reading them back
// with time-outs and retries, the sequence numbers and the block check in
// force, and what the screen shows of it. The line is the interface of
// every protocol (transfer/link.h), so that the protocol runs as well on
// a port as on bytes held in memory.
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

// Command packets always go with block check 1 (so does the ACK of a
// Send-Init, which its sender passes as the check).
bool AlwaysCheck1(char type);

// Sends a packet with the given check (0: the one in force), with the
// peer's padding and end of line; remembers it when it is a reply.
void SendPacket(Session& s, char type, int seq, const std::string& data, int check = 0);

// Sending side: sends the packet with sequence s.Seq and waits for its ACK
// (a NAK of the next sequence number counts as one), resending on NAK,
// damage, time-out and a key other than Escape (the user asks for it now)
// up to kMaxTries copies. The ACK's data comes back in
// reply. False with s.Why set on failure (an error packet from the peer,
// Escape, retries exhausted). initReply: a command to a server, which may
// answer with its own Send-Init (an S packet) instead of an ACK. Escape
// waits for the peer's reply to the packet in flight (within its time-out;
// not for a peer never heard from) and then sends the error packet with
// the number the peer expects. The first time-out with nothing heard from
// the peer puts what to check into the work area.
bool Exchange(Session& s, char type, const std::string& data, Packet& reply, bool initReply = false);

// Receiving side: waits for the packet with sequence s.Seq, NAKing damage
// and time-outs and answering a repeat of the previous packet with the
// previous reply, up to kMaxTries. An error packet fails with its text.
// patient: the first packet of a transfer, waited for until a key.
bool ReceiveNext(Session& s, Packet& p, bool patient = false);
// ACKs packet s.Seq with data and moves on to the next one.
void Acknowledge(Session& s, const std::string& data = "", int check = 0);

// Tells the peer why we stop (an error packet, not waited for).
void SendErrorPacket(Session& s, const std::string& text);
// What a failure shows in the work area (CP437); the peer's text included,
// as PeerTextShown gives it.
std::string FailureText(const Session& s);
// A peer's error text as it can be shown: the line ends and blanks that
// end it dropped, a line end inside it as a blank, every other control
// byte left out, at most 60 characters.
std::string PeerTextShown(const std::string& text);

// The decoded text of a data field from the peer (names, error texts).
std::string DecodedText(const Session& s, const std::string& data);

}  // namespace kermit
