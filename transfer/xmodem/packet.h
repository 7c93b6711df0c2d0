// Single XMODEM/YMODEM packets over an open port: framing, sending with
// retries, receiving with checks and acknowledgements, the two start-up
// exchanges and the end of file. Waits have no time limit: a key press
// ends them (the byte then reads as 0).
#pragma once
#include <cstdint>
#include <string_view>

constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18, kModeCrc = 'C',
                  kModeStream = 'G', kPad = 0x1A;

// The mode is the receiver's start character: NAK checksum, 'C' CRC-16,
// 'G' CRC-16 without acknowledgements; any other value counts as 'C'.
// A NAK reply sends the packet again (three copies at most), and so does a
// 'C' in reply to the header (block 0) or the first data packet.
bool SendPacket(uint8_t port, int block, uint16_t length, const uint8_t* data, uint8_t mode);
// data holds at least 1024 bytes. endOfFile is only ever set, never cleared.
bool ReceivePacket(uint8_t port, int expected, uint16_t& length, uint8_t* data, uint8_t mode, bool& endOfFile);
// The sender's wait for the receiver's start character. flush empties the
// receive ring first; the wait after a header packet keeps what came with
// the receiver's acknowledgement.
// False only when Escape stopped the transfer.
bool WaitReceiverStart(uint8_t port, uint8_t& mode, bool flush = true);
// The receiver's start: asks the user to start the other side first, waits
// for a key, sends the start character once and puts the sender's first
// byte back for the next ReceivePacket. False only when Escape stopped the
// transfer.
bool ReceiverStart(uint8_t port, uint8_t& startChar);
bool SendEot(uint8_t port);

// Escape stops a transfer wherever it is read: by a wait on the line (which
// empties the keyboard), at a key prompt, or between two packets. The peer
// is then sent the cancel sequence and "*** ARRET ***" is shown; every
// operation above returns false. WatchForEscape starts a transfer's watch;
// StoppedByEscape tells whether Escape ended it.
void WatchForEscape();
bool StoppedByEscape();
// Five CAN bytes in one piece: the other side gives up.
void SendCancel(uint8_t port);

// Seconds since midnight of the clock (0 to 86399).
int32_t SecondsOfDay();
// The closing statistics: total time and rate, nothing when no second passed.
void ShowTransferRate(int32_t start, int32_t size);

// A message line of the transfer (UTF-8 source text, shown in CP437).
void ShowLine(std::string_view utf8);
