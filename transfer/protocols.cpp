/*
 * Keeps the protocols in one table and translates the settings into it and back. The marked form,
 * such as "K~erm", is the key the settings and the dialog share: FindMarked turns it into a row,
 * MarkedProtocolOf makes it from a letter, and ProtocolWordOf gives the word to write back.
 * TransferSettingsOf decodes the transfer settings into typed values, whose Protocol can then
 * index the table through InfoOf.
 */
#include "transfer/protocols.h"

#include <iterator>

#include "transfer/kermit/kermit.h"
#include "transfer/xmodem/xmodem.h"

namespace {

// One row per TransferProtocol value, in the enum's order (checked below).
// A protocol setting that matches no row is taken as YMODEM.
constexpr ProtocolInfo kProtocols[] = {
    {TransferProtocol::Xmodem, "X~mod", "Xmodem", "Protocol = XMODEM", 'X', "Y~mod", false, xmodem::XmodemSendMarked,
     xmodem::XmodemSendOne, xmodem::XmodemReceive, nullptr, nullptr},
    {TransferProtocol::Ymodem, "Y~mod", "Ymodem", "Protocol = YMODEM", 'Y', "X~mod", false, xmodem::YmodemSendMarked,
     xmodem::YmodemSendOne, xmodem::YmodemReceive, nullptr, nullptr},
    {TransferProtocol::Kermit, "K~erm", "Kermit", "Protocol = KERMIT", 'K', "X~mod", true, KermitSendMarked,
     KermitSendOne, KermitReceive, KermitRemoteDirectory, KermitFinish},
};
constexpr TransferProtocol kOtherProtocol = TransferProtocol::Ymodem;

// InfoOf uses the enum value as an index, so a row out of place would run another protocol's
// commands; this check stops the build instead.
constexpr bool RowsInEnumOrder() {
  for (size_t i = 0; i < std::size(kProtocols); ++i)
    if (static_cast<size_t>(kProtocols[i].Protocol) != i) return false;
  return true;
}
static_assert(RowsInEnumOrder(), "kProtocols holds one row per TransferProtocol, in its order");

constexpr struct {
  const char* Marked;
  int32_t Baud;
} kSpeeds[] = {{"9600~", 9600}, {"4800~", 4800}, {"2400~", 2400}, {"1200~", 1200}};

constexpr struct {
  const char* Marked;
  uint16_t Number;
} kPorts[] = {{"COM1~", 1}, {"COM2~", 2}};

const ProtocolInfo* FindMarked(const std::string& marked) {
  for (const ProtocolInfo& p : kProtocols)
    if (marked == p.Marked) return &p;
  return nullptr;
}

}  // namespace

std::span<const ProtocolInfo> Protocols() { return kProtocols; }

const ProtocolInfo& InfoOf(TransferProtocol protocol) { return kProtocols[static_cast<size_t>(protocol)]; }

std::string MarkedProtocolOf(char letter) {
  // "kermit" as well as "Kermit": a hand-written file need not use capitals.
  const char upper = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
  for (const ProtocolInfo& p : kProtocols)
    if (p.Word[0] == upper) return p.Marked;
  // An unknown letter survives the round trip: 'Z' gives "Z~mod", which ProtocolWordOf writes back
  // as "Zmodem".
  return std::string(1, letter) + "~mod";
}

std::string ProtocolWordOf(const std::string& marked) {
  if (const ProtocolInfo* p = FindMarked(marked)) return p->Word;
  return marked.substr(0, 1) + "modem";
}

TransferSettings TransferSettingsOf(const AppSettingsRecord& settings) {
  TransferSettings t;
  for (const auto& p : kPorts)
    if (settings.Port == p.Marked) t.Port = p.Number;
  for (const auto& s : kSpeeds)
    if (settings.Speed == s.Marked) t.Baud = s.Baud;
  const ProtocolInfo* p = FindMarked(settings.Protocol);
  t.Protocol = p ? p->Protocol : kOtherProtocol;
  t.BlockSize = settings.Use1KBlocks != 0 ? 1024 : 128;
  // Four characters leave out the mark: "COM1~" shows as COM1, "9600~" as 9600.
  t.PortText = settings.Port.substr(0, 4);
  t.SpeedText = settings.Speed.substr(0, 4);
  t.ProtocolText = ProtocolWordOf(settings.Protocol);
  return t;
}

// The row with this key decides: chosen already, it gives way to its KeyAgain; otherwise it is
// taken only if KeyChooses is set. From "X~mod", Y changes nothing, X gives "Y~mod" and K gives
// "K~erm"; a second K gives "X~mod".
std::string DialogProtocolAfter(const std::string& marked, uint8_t key) {
  for (const ProtocolInfo& p : kProtocols) {
    if (p.DialogKey != key) continue;
    if (marked == p.Marked) return p.KeyAgain;
    if (p.KeyChooses) return p.Marked;
  }
  return marked;
}
