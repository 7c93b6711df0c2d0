// The serial port driver: host tty devices as COM1 to COM4.
//
// Port n (1 to 4) is the device serial/names.h gives it. A port whose
// device is missing, is not a terminal, is in use by another program (its
// UUCP lock file, serial/lock.h, or an exclusive open) or cannot be
// configured does not open; callers ask PortIsOpen, and serial/failure.h
// says why.
//
// Each open port has a transmit ring and a receive ring; one service thread
// per open port moves bytes between the device and the rings, as an
// interrupt routine would. The port's Lock stands for "interrupts
// disabled": every change of a count or a position takes it.
#pragma once
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

struct PortRecord {
  // Host side of the port.
  std::string Device;  // the tty path used by the last OpenPort
  int Fd = -1;
  int WakeFd = -1;          // eventfd that wakes the service thread
  termios SavedTermios{};   // line settings found at open
  int SavedModemLines = 0;  // DTR/RTS found at open
  bool HaveModemLines = false;
  bool LineDead = false;  // hang-up or vanished device: no more traffic
  bool StopService = false;
  bool Closing = false;          // the device is being given back: only the rings are used
  bool RxWaiting = false;        // the program waits on the device for the receive ring
  bool ServiceDeferred = false;  // the service thread leaves those bytes to the program
  // The program sleeps on the device and the keyboard together (a line
  // gone quiet): the service thread leaves received bytes to it and sleeps
  // too, until the program wakes it when that wait ends.
  bool ProgramSleeps = false;
  // When a byte last came from the device, by either reader: a line that
  // talks is waited on alone and briefly, a quiet one together with the
  // keyboard for as long as the wait may last.
  std::chrono::steady_clock::time_point LastReceiveAt{};
  // When the program last began a wait on the device itself: while it keeps
  // doing so the service thread leaves received bytes alone (one reader).
  std::chrono::steady_clock::time_point ProgramReadAt{};
  std::thread Service;

  bool IsOpen = false;
  bool IsAbsent = false;  // the last open found no usable device
  uint16_t OverflowCount = 0;
  uint16_t OverrunCount = 0;
  uint16_t BreakCount = 0;
  uint16_t FramingCount = 0;
  uint16_t ParityCount = 0;

  std::vector<uint8_t> TxBuffer;
  uint16_t TxSize = 2048;
  uint16_t TxHead = 1;  // 1-based position of the next byte to send
  uint16_t TxTail = 1;  // 1-based position the next queued byte takes
  uint16_t TxCount = 0;
  std::vector<uint8_t> RxBuffer;
  uint16_t RxSize = 2048;
  uint16_t RxHead = 1;
  uint16_t RxTail = 1;
  uint16_t RxCount = 0;

  std::mutex Lock;
  std::condition_variable RxReady;  // a byte arrived, or the port closed
  std::condition_variable TxRoom;   // the transmit ring gave room
  std::condition_variable RxTaken;  // the program stopped waiting on the device
};

constexpr int kPortCount = 4;
// Ports 1 to 4 (index 0 unused).
extern PortRecord Ports[kPortCount + 1];

// Fills the port table and installs the exit handler that closes every open port.
void InitSerialPorts();

// Opens a port at baud bits per second (300 to 38400; any other speed leaves
// it closed), 8 bits without parity for 'N', else 7 bits with odd ('O') or
// even parity; rings of txSize and rxSize bytes (at most 32767; a size of
// 1024 or less keeps the ring size the port has).
void OpenPort(uint8_t port, int32_t baud, char parity, uint16_t txSize, uint16_t rxSize);
// Lets every queued byte reach the line, then puts the line settings and
// modem lines back as they were at open and frees the rings.
void ClosePort(uint8_t port);
bool PortIsOpen(uint8_t port);
void FlushReceive(uint8_t port);
// Queues one byte; never waits. A byte that does not fit is lost.
void SendByte(uint8_t port, uint8_t value);
// Queues all bytes of text or none; at most 255 bytes.
void SendString(uint8_t port, std::string_view text);
// Takes the next received byte, waiting as long as it takes. A key pressed
// meanwhile empties the keyboard buffer and ends the wait with 0.
uint8_t ReceiveByte(uint8_t port);
// Takes the next received byte, waiting at most timeoutMs: Byte, or Timeout
// (the port is not open counts as one), or Key when a key is pressed before
// or meanwhile, even while bytes keep coming; the key is left in the
// keyboard buffer for the caller to read, and a byte taken with it waits
// for the next read.
enum class LineWait { Byte, Timeout, Key };
LineWait ReceiveByteWithin(uint8_t port, int timeoutMs, uint8_t& value);
// The first key that ended (or was emptied by) a wait of ReceiveByte,
// ReceiveBlock or SendBlock since the last call, as a BIOS key word (scan
// code << 8 | character); 0 when none. The call forgets it.
uint16_t TakeWaitKey();
// Puts a byte back in front of the receive ring.
void UngetByte(uint8_t port, uint8_t value);
// Fills data with count bytes exactly as count calls of ReceiveByte would
// (a key press empties the keyboard; one that ends a wait gives 0 in that
// byte's place), but takes what already waits in the ring at once.
void ReceiveBlock(uint8_t port, uint8_t* data, size_t count);

// Queues count bytes, waiting for room in the transmit ring as long as it
// takes (a stream that must not lose bytes). False when a key press ended
// the wait, or the port is not open; what was not queued is then dropped.
bool SendBlock(uint8_t port, const uint8_t* data, size_t count);
// Waits until every queued byte has left the port, as ClosePort does before
// it lets go of the device; bounded by the time the bytes take at the
// port's speed. The port stays open; nothing happens when it is closed.
void DrainPort(uint8_t port);

// Ring operations on a record, with its Lock held by the caller. Kept apart
// from the device so that they can be checked on their own.
namespace ring {
bool PutTx(PortRecord& p, uint8_t value);                            // SendByte's queueing
bool PutTxString(PortRecord& p, std::string_view text);              // SendString's queueing
size_t PutTxSome(PortRecord& p, const uint8_t* data, size_t count);  // as much as fits
bool TakeTx(PortRecord& p, uint8_t& value);
bool PutRx(PortRecord& p, uint8_t value);                            // a received byte
size_t PutRxSome(PortRecord& p, const uint8_t* data, size_t count);  // received bytes; the rest overflows
bool TakeRx(PortRecord& p, uint8_t& value);
size_t TakeRxSome(PortRecord& p, uint8_t* data, size_t count);  // as much as waits
void UngetRx(PortRecord& p, uint8_t value);
void ResetRings(PortRecord& p);  // positions 1, counts 0
}  // namespace ring

// The device itself, reached by the service thread and, on the fast path,
// by the program: both with the port's Lock held, so that bytes keep their
// order and the rings stay the only record of what waits.
namespace device {
// True when the device may be read or written now (open, line alive, not closing).
bool Usable(const PortRecord& p);
// The program's own read: moves what the device holds into the receive
// ring without waiting, at most what the ring has room for. A hang-up
// marks the line dead.
void ReadInto(PortRecord& p);
// How long after the program's last wait on the device the service thread
// still leaves received bytes to it.
constexpr std::chrono::milliseconds kProgramReadsFor{50};
// Throws away what the device received and nobody read yet.
void DiscardInput(PortRecord& p);
// Writes straight to the device when nothing is queued before these bytes;
// how many it took (0 when anything is queued or the device takes nothing).
size_t WriteThrough(PortRecord& p, const uint8_t* data, size_t count);
}  // namespace device
