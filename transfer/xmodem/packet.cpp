#include "transfer/xmodem/packet.h"

#include <cstdio>
#include <string>

#include "console/console.h"
#include "base/cp437.h"
#include "serial/serial.h"
#include "transfer/xmodem/crc.h"

void ShowLine(std::string_view utf8) { console::WriteLn(base::Cp(utf8)); }

void SendCancel(uint8_t port) { SendString(port, std::string(5, static_cast<char>(kCan))); }

namespace {

bool g_stoppedByEscape = false;

void StopByEscape(uint8_t port) {
  SendCancel(port);
  ShowLine("*** ARRET ***");
  g_stoppedByEscape = true;
}

// Stops the transfer when the key that ended the last wait was Escape.
bool EscapeEndedTheWait(uint8_t port) {
  if ((TakeWaitKey() & 0xFF) != 0x1B) return false;
  StopByEscape(port);
  return true;
}

}  // namespace

void WatchForEscape() {
  TakeWaitKey();
  g_stoppedByEscape = false;
}

bool StoppedByEscape() { return g_stoppedByEscape; }

bool SendPacket(uint8_t port, int block, uint16_t length, const uint8_t* data, uint8_t mode) {
  uint8_t frame[3 + 1024 + 2];
  auto b = static_cast<uint8_t>(block & 0xFF);
  size_t n = 0;
  frame[n++] = length == 1024 ? kStx : kSoh;
  frame[n++] = b;
  frame[n++] = static_cast<uint8_t>(255 - b);
  for (uint16_t i = 0; i < length; ++i) frame[n++] = data[i];
  if (mode == kNak) {
    frame[n++] = ChecksumOf(data, length);
  } else {
    uint16_t crc = CrcOf(data, length);
    frame[n++] = static_cast<uint8_t>(crc >> 8);
    frame[n++] = static_cast<uint8_t>(crc & 0xFF);
  }
  for (int attempt = 1;; ++attempt) {
    // Queueing waits for room in the ring, so that a stream loses nothing.
    if (!SendBlock(port, frame, n)) {
      if (!EscapeEndedTheWait(port)) ShowLine(" Pas synchronisé !");
      return false;
    }
    if (mode == kModeStream) return true;
    uint8_t r = ReceiveByte(port);
    if (EscapeEndedTheWait(port)) return false;
    if (r == kCan) {
      ShowLine("STOP du receveur");
      return false;
    }
    if (r == kAck) return true;
    // A receiver that lost the header or the first data packet asks for it
    // again with its start character, as it asked the first time.
    bool askedAgain = r == kNak || (r == kModeCrc && block <= 1);
    if (!askedAgain) {
      ShowLine(" Pas synchronisé !");
      return false;
    }
    if (attempt == 3) {
      ShowLine(" Paquet TIMEOUT .");
      return false;
    }
  }
}

bool ReceivePacket(uint8_t port, int expected, uint16_t& length, uint8_t* data, uint8_t mode, bool& endOfFile) {
  for (int attempt = 1;;) {
    uint8_t h = ReceiveByte(port);
    if (EscapeEndedTheWait(port)) return false;
    if (h == kSoh) {
      length = 128;
    } else if (h == kStx) {
      length = 1024;
    } else if (h == kEot) {
      SendByte(port, kAck);
      endOfFile = true;
      return true;
    } else if (h == kCan) {
      ShowLine("Arrêt de l'envoyeur");
      return false;
    } else {
      ShowLine("Attente d'un SOH/STX/EOT/CAN");
      return false;
    }
    uint8_t block = ReceiveByte(port);
    ReceiveByte(port);  // the complement is not checked
    ReceiveBlock(port, data, length);
    uint16_t check = ReceiveByte(port);
    uint16_t computed = ChecksumOf(data, length);
    if (mode != kNak) {
      check = static_cast<uint16_t>(check << 8 | ReceiveByte(port));
      computed = CrcOf(data, length);
    }
    if (EscapeEndedTheWait(port)) return false;
    if (mode == kModeStream) return true;
    if (check == computed) {
      if (block == (expected & 0xFF)) {
        SendByte(port, kAck);
        return true;
      }
      // The previous packet again: the sender missed our ACK. It was kept
      // already; acknowledge it and wait for the one we expect.
      if (expected >= 1 && block == ((expected - 1) & 0xFF)) {
        SendByte(port, kAck);
        continue;
      }
    }
    ShowLine("Mauvais paquet !");
    SendByte(port, kNak);
    if (attempt == 3) {
      ShowLine("Paquet Timeout");
      return false;
    }
    ++attempt;
  }
}

bool WaitReceiverStart(uint8_t port, uint8_t& mode, bool flush) {
  if (flush) FlushReceive(port);
  uint8_t r = ReceiveByte(port);
  if (EscapeEndedTheWait(port)) return false;
  if (r == kNak || r == kModeCrc || r == kModeStream) mode = r;
  return true;
}

bool ReceiverStart(uint8_t port, uint8_t& startChar) {
  FlushReceive(port);
  ShowLine("Lancer en DERNIER !");
  ShowLine("Appuyer sur une touche ...");
  uint8_t key = 0;
  while ((key = console::ReadKey()) == 0) {
  }
  if (key == 0x1B) {
    StopByEscape(port);
    return false;
  }
  SendByte(port, startChar);
  console::Write(base::Cp(" -> Transfert en "));
  if (startChar == kNak)
    ShowLine("Xmodem");
  else if (startChar == kModeCrc)
    ShowLine("Ymodem");
  else if (startChar == kModeStream)
    ShowLine("Ymodem-G");
  else
    console::WriteLn();
  UngetByte(port, ReceiveByte(port));
  return !EscapeEndedTheWait(port);
}

bool SendEot(uint8_t port) {
  for (int n = 0; n < 11; ++n) {
    SendByte(port, kEot);
    uint8_t r = ReceiveByte(port);
    if (EscapeEndedTheWait(port)) return false;
    if (r == kAck) return true;
  }
  return false;
}

int32_t SecondsOfDay() {
  console::TimeOfDay t = console::GetTime();
  return t.Hour * 3600 + t.Minute * 60 + t.Second;
}

void ShowTransferRate(int32_t start, int32_t size) {
  // Across midnight the clock starts again from 0.
  int32_t t = ((SecondsOfDay() - start) % 86400 + 86400) % 86400;
  if (t == 0) return;
  ShowLine(" Total : " + std::to_string(t) + " s");
  char rate[64];
  std::snprintf(rate, sizeof rate, "%4.2f", static_cast<double>(size) / t);
  ShowLine(std::string(" Taux : ") + rate + " Octets/s");
}
