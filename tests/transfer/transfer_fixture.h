// Shared set-up of the transfer tests: a headless screen, a temporary
// current folder, COM1 open on a pseudo-terminal whose master end the test
// plays as the peer, and an independent packet codec for that peer.
#pragma once
#include <sys/stat.h>

#include <filesystem>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "com1_setup.h"
#include "dos/dos.h"
#include "console/headless/headless.h"
#include "serial/serial.h"
#include "support/pty_peer.h"
#include "support/tempdir.h"

namespace peer {

constexpr uint8_t SOH = 1, STX = 2, EOT = 4, ACK = 6, NAK = 0x15, CAN = 0x18;

// CRC-16/XMODEM bit by bit, written apart from the code under test.
inline uint16_t Crc(const std::string& d) {
  uint16_t crc = 0;
  for (unsigned char c : d) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) crc = static_cast<uint16_t>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
  }
  return crc;
}

inline uint8_t Sum(const std::string& d) {
  unsigned s = 0;
  for (unsigned char c : d) s += c;
  return static_cast<uint8_t>(s);
}

// A packet as a sender puts it on the line; mode NAK gives a checksum.
inline std::string Frame(uint8_t block, const std::string& data, uint8_t mode = 'C', int complement = -1) {
  std::string f;
  f += static_cast<char>(data.size() == 1024 ? STX : SOH);
  f += static_cast<char>(block);
  f += static_cast<char>(complement < 0 ? 255 - block : complement);
  f += data;
  if (mode == NAK) {
    f += static_cast<char>(Sum(data));
  } else {
    uint16_t c = Crc(data);
    f += static_cast<char>(c >> 8);
    f += static_cast<char>(c & 0xFF);
  }
  return f;
}

inline std::string Padded(const std::string& data, size_t length, char pad = 0x1A) {
  std::string d = data;
  d.resize(length, pad);
  return d;
}

// A header packet's data: name, 0, size text, zeros.
inline std::string Header(const std::string& name, const std::string& sizeText) {
  std::string d = name + '\0' + sizeText;
  d.resize(128, '\0');
  return d;
}

struct Packet {
  uint8_t Head = 0;  // SOH, STX, or the other byte that came instead
  uint8_t Block = 0, Complement = 0;
  std::string Data;
  bool CheckOk = false;
  bool Complete = false;
};

// k, whole, from body (block number, its complement, len data bytes and
// the check of the given mode) and whether its check holds.
inline void FillPacket(Packet& k, const std::string& body, size_t len, uint8_t mode) {
  k.Complete = true;
  k.Block = static_cast<uint8_t>(body[0]);
  k.Complement = static_cast<uint8_t>(body[1]);
  k.Data = body.substr(2, len);
  std::string check = body.substr(2 + len);
  if (mode == NAK) {
    k.CheckOk = static_cast<uint8_t>(check[0]) == Sum(k.Data);
  } else {
    uint16_t c = Crc(k.Data);
    k.CheckOk = static_cast<uint8_t>(check[0]) == (c >> 8) && static_cast<uint8_t>(check[1]) == (c & 0xFF);
  }
}

// The packet (or the other byte) that starts at pos of what a sender
// wrote, as a receiver in the given mode reads it; pos moves past it.
inline Packet ParsePacket(const std::string& wire, size_t& pos, uint8_t mode) {
  Packet k;
  if (pos >= wire.size()) return k;
  k.Head = static_cast<uint8_t>(wire[pos++]);
  if (k.Head != SOH && k.Head != STX) return k;
  size_t len = k.Head == STX ? 1024 : 128;
  size_t checkLen = mode == NAK ? 1 : 2;
  if (wire.size() - pos < 2 + len + checkLen) return k;
  FillPacket(k, wire.substr(pos, 2 + len + checkLen), len, mode);
  pos += 2 + len + checkLen;
  return k;
}

// Reads one packet (or one other byte) as a receiver in the given mode.
inline Packet ReadPacket(PtyPeer& p, uint8_t mode, int timeoutMs = 5000) {
  Packet k;
  std::string h = p.Read(1, timeoutMs);
  if (h.empty()) return k;
  k.Head = static_cast<uint8_t>(h[0]);
  if (k.Head != SOH && k.Head != STX) return k;
  size_t len = k.Head == STX ? 1024 : 128;
  size_t checkLen = mode == NAK ? 1 : 2;
  std::string rest = p.Read(2 + len + checkLen, timeoutMs);
  if (rest.size() != 2 + len + checkLen) return k;
  FillPacket(k, rest, len, mode);
  return k;
}

}  // namespace peer

// Entries of the receive folder (dir) that a received name must never
// write through or into: LINK.TXT, a link to OUTSIDE.TXT ("kept") in
// outside; DANGLING, a link to outside's NEW.TXT, which does not exist;
// SUB, a folder; PIPE, a FIFO.
inline void MakeEntriesThatAreNotFiles(const TempDir& dir, const TempDir& outside) {
  namespace fs = std::filesystem;
  fs::create_symlink(outside.Write("OUTSIDE.TXT", "kept"), dir.Path() + "/LINK.TXT");
  fs::create_symlink(outside.Path() + "/NEW.TXT", dir.Path() + "/DANGLING");
  fs::create_directory(dir.Path() + "/SUB");
  ASSERT_EQ(mkfifo((dir.Path() + "/PIPE").c_str(), 0600), 0);
}

struct TransferFixture : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  TempDir dir;
  PtyPeer line;
  void SetUp() override {
    hc = &console::headless::Install(25);
    ASSERT_TRUE(OpenCom1WithDriveT(line.SlavePath(), dir.Path()));
    ASSERT_EQ(dos::ChangeFolder("T:\\"), 0);
  }
  void TearDown() override { ClosePort(1); }
  bool Shows(const std::string& utf8) const { return hc->Dump().find(utf8) != std::string::npos; }
  // The names in the receive folder (a host path below it), sorted: what a
  // receive left there, temporaries included.
  std::vector<std::string> HostEntries(const std::string& below = "") const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path() + "/" + below))
      out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  void MakeEntriesThatAreNotFiles(const TempDir& outside) const { ::MakeEntriesThatAreNotFiles(dir, outside); }
};

// Runs the peer's script on a thread of its own while the test's thread
// runs the program; joins on destruction.
class PeerThread {
 public:
  template <class F>
  explicit PeerThread(F f) : t_(f) {}
  ~PeerThread() { Join(); }
  void Join() {
    if (t_.joinable()) t_.join();
  }

 private:
  std::thread t_;
};
