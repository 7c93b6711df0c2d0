// The batch sender: one file with XMODEM (packets from 1) or YMODEM (header
// packet 0 with name and size, then the data); with YMODEM and an empty
// name, the empty header packet that ends a batch.
#pragma once
#include <cstdint>
#include <string>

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

// The name a header packet carries for a file name: a name without
// extension as DOS reads it ("README.   " gives README), without any folder.
std::string HeaderName(const std::string& name);
// Header packet 0: name, 0, the size in decimal, zeros up to 128 bytes.
void BuildHeaderPacket(uint8_t* buffer, const std::string& name, int32_t size);

// name: relative to the current folder (or a DOS path); characters from
// the first 0 on are not part of it. buffer: 1025 bytes. flush: what came
// from the receiver before is dropped before its start character is
// awaited; within a YMODEM batch, after a file it acknowledged, it is kept
// (a receiver may send its next start character right behind the ACK of
// the last EOT).
bool SendFile(uint8_t port, const std::string& name, uint8_t* buffer, bool use1k, bool ymodem, bool flush = true);
