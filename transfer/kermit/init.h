// The Send-Init exchange: the parameters each side announces in its S (or
// I) packet and its ACK, and what the two announcements agree on.
#pragma once
#include <string>
#include <string_view>

#include "transfer/kermit/encode.h"

namespace kermit {

// What one side says about itself, decoded.
struct InitFields {
  int MaxLen = 80;   // the longest packet it takes (LEN)
  int TimeoutS = 5;  // how long to wait for it before resending
  int PadCount = 0;
  char PadChar = 0;
  char Eol = '\r';
  char Qctl = '#';
  char Qbin = ' ';  // 'Y' agrees, 'N' refuses, else the prefix wanted
  int Check = 1;
  char Rept = ' ';  // the repeat prefix offered, blank for none
  bool Attributes = false;
};

// What this program announces: short packets of 94, our time-out, CR,
// '#', 8th-bit prefixing on request, block check check, repeat counts
// with '~' (when repeat), attribute packets.
InitFields OurFields(int check, bool repeat, int timeoutS);
std::string InitData(const InitFields& f);
// A missing or blank field takes its default.
InitFields ParseInit(std::string_view data);

// What both sides use once the exchange is over.
struct Agreed {
  int SendMaxLen = 80;   // LEN limit of what we send
  int PeerTimeoutS = 5;  // our wait for the peer
  int PadCount = 0;
  char PadChar = 0;
  char Eol = '\r';    // ends each packet we send
  Encoding ToPeer;    // how we encode our data
  Encoding FromPeer;  // how the peer's data is encoded
  int Check = 1;
  bool Attributes = false;
};
Agreed Negotiate(const InitFields& ours, const InitFields& peers);

}  // namespace kermit
