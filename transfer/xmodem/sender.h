// The file sender: one file with XMODEM (packets from 1) or YMODEM (header
// packet 0 with name and size, then the data), and the empty header packet
// that ends a YMODEM batch.
#pragma once
#include <cstdint>
#include <string>

#include "transfer/xmodem/packet.h"

namespace xmodem {

// How a file of size bytes is cut into packets: count1024 packets of 1024
// bytes (with use1k), then count128 packets of 128 bytes, at least one. An
// empty file sent with YMODEM has no data packet at all: its header says
// it is empty, and a receiver that keeps the padding of a packet after a
// header of size 0 (lrzsz's rb does) would otherwise store 128 bytes.
struct PacketCounts {
  int32_t Count1024 = 0;
  int32_t Count128 = 0;
};
PacketCounts CountPackets(int32_t size, bool use1k, bool ymodem = false);

// Header packet 0: name, 0, the size in decimal, zeros up to 128 bytes.
void BuildHeaderPacket(uint8_t* buffer, const std::string& name, int32_t size);

// name: relative to the current folder (or a DOS path); characters from
// the first 0 on are not part of it. flush: what came from the receiver
// before is dropped before its start character is awaited; within a
// YMODEM batch, after a file it acknowledged, it is kept (a receiver may
// send its next start character right behind the ACK of the last EOT).
bool SendFile(Session& s, const std::string& name, bool use1k, bool ymodem, bool flush = true);
// The end of a YMODEM batch, after a file the receiver acknowledged: a
// header packet with an empty name.
bool SendBatchEnd(Session& s);

}  // namespace xmodem
