// One Kermit conversation over a line: sending packets, reading them back
// with time-outs and retries, the sequence numbers and the block check in
// force (their state: transfer/kermit/state.h). The line is the interface of
// every protocol (transfer/link.h), so that the protocol runs as well on
// a port as on bytes held in memory.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/kermit/packet.h"
#include "transfer/kermit/state.h"

namespace kermit {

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

// The decoded text of a data field from the peer (names, error texts).
std::string DecodedText(const Session& s, const std::string& data);

}  // namespace kermit
