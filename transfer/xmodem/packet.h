// Single XMODEM/YMODEM packets on a line: framing, sending with retries,
// receiving with checks and acknowledgements, the two start-up exchanges
// and the end of file. Waits have no time limit: a key press ends them (the
// byte then reads as 0). What goes wrong is reported, never printed here.
#pragma once
#include <cstdint>

#include "transfer/link.h"
#include "transfer/work_area.h"

namespace xmodem {

constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18, kModeCrc = 'C',
                  kModeStream = 'G', kPad = 0x1A;

// One transfer on a line: where it reports, and the keys its waits took.
// Escape stops a transfer wherever it is read: by a wait on the line, at a
// key prompt, or between two packets. The peer is then sent the cancel
// sequence, Stopped is set and every operation below returns false.
struct Session {
  Session(transfer::Line& line, transfer::Report& show) : Line(line), Show(show) {}
  transfer::Line& Line;
  transfer::Report& Show;
  uint16_t Key = 0;  // the first key a wait took since the last look at it
  bool Stopped = false;
  int FilesStored = 0;  // received files kept in the current folder
  // The packet being built or received. It lasts as long as the session:
  // the packet that ends a batch changes only its first byte.
  uint8_t Buffer[1024] = {};
};

// The start of an operation of its own (a file, the end of a batch): no
// key taken before counts, and Escape has not stopped it.
void Watch(Session& s);

// The mode is the receiver's start character: NAK checksum, 'C' CRC-16,
// 'G' CRC-16 without acknowledgements; any other value counts as 'C'.
// A NAK reply sends the packet again (three copies at most), and so does a
// 'C' in reply to the header (block 0) or the first data packet.
bool SendPacket(Session& s, int block, uint16_t length, const uint8_t* data, uint8_t mode);
// data holds at least 1024 bytes. endOfFile is only ever set, never cleared.
bool ReceivePacket(Session& s, int expected, uint16_t& length, uint8_t* data, uint8_t mode, bool& endOfFile);
// The sender's wait for the receiver's start character. flush empties what
// was received first; the wait after a header packet keeps what came with
// the receiver's acknowledgement. False only when Escape stopped the
// transfer.
bool WaitReceiverStart(Session& s, uint8_t& mode, bool flush = true);
// The receiver's start: asks the user to start the other side first, waits
// for a key, sends the start character once and puts the sender's first
// byte back for the next ReceivePacket. False only when Escape stopped the
// transfer.
bool ReceiverStart(Session& s, uint8_t startChar);
bool SendEot(Session& s);

// Five CAN bytes in one piece: the other side gives up.
void SendCancel(Session& s);
// Escape: the cancel sequence, "*** ARRET ***", Stopped.
void StopByEscape(Session& s);
// Escape pressed between two packets (other keys are dropped).
bool EscapePressed(Session& s);

}  // namespace xmodem
