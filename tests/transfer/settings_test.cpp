#include "transfer/protocols.h"

#include <gtest/gtest.h>

namespace {

AppSettingsRecord With(const char* port, const char* speed, const char* protocol, uint8_t use1k) {
  AppSettingsRecord s;
  s.Port = port;
  s.Speed = speed;
  s.Protocol = protocol;
  s.Use1KBlocks = use1k;
  return s;
}

// The marked forms as HP48.INI and the dialog leave them, hand-edited ones
// included: what the transfer layer opens and what the panel shows.
TEST(TransferSettingsOf, DecodesTheMarkedForms) {
  const struct {
    AppSettingsRecord Settings;
    uint16_t Port;
    int32_t Baud;
    TransferProtocol Protocol;
    uint16_t BlockSize;
    const char* Panel;
  } cases[] = {
      {With("COM1~", "9600~", "X~mod", 1), 1, 9600, TransferProtocol::Xmodem, 1024, "COM1 9600 Xmodem"},
      {With("COM2~", "2400~", "Y~mod", 0), 2, 2400, TransferProtocol::Ymodem, 128, "COM2 2400 Ymodem"},
      {With("COM1~", "4800~", "Y~mod", 1), 1, 4800, TransferProtocol::Ymodem, 1024, "COM1 4800 Ymodem"},
      {With("COM2~", "1200~", "X~mod", 2), 2, 1200, TransferProtocol::Xmodem, 1024, "COM2 1200 Xmodem"},
      // Values the dialog never makes: no port, no speed, YMODEM.
      {With("COM3~", "1920~", "z~mod", 0), 0, 0, TransferProtocol::Ymodem, 128, "COM3 1920 zmodem"},
      {With("COM ~", "96~", "x~mod", 0), 0, 0, TransferProtocol::Ymodem, 128, "COM  96~ xmodem"},
      {With("com1~", "9600", "", 0), 0, 0, TransferProtocol::Ymodem, 128, "com1 9600 modem"},
  };
  for (const auto& c : cases) {
    TransferSettings t = TransferSettingsOf(c.Settings);
    std::string name = c.Settings.Port + " " + c.Settings.Speed + " " + c.Settings.Protocol;
    EXPECT_EQ(t.Port, c.Port) << name;
    EXPECT_EQ(t.Baud, c.Baud) << name;
    EXPECT_EQ(t.Protocol, c.Protocol) << name;
    EXPECT_EQ(t.BlockSize, c.BlockSize) << name;
    EXPECT_EQ(t.PortText + " " + t.SpeedText + " " + t.ProtocolText, c.Panel) << name;
  }
}

// Every protocol of the table reads back from its SET MODE word, is written
// as that word and decodes to itself, so a new row works in HP48.INI, on
// the panel and in the session alike.
TEST(TransferSettingsOf, EveryProtocolGoesThroughTheSettingsFile) {
  ASSERT_FALSE(Protocols().empty());
  for (const ProtocolInfo& p : Protocols()) {
    EXPECT_EQ(&InfoOf(p.Protocol), &p) << p.Word;
    std::string marked = MarkedProtocolOf(p.Word[0]);
    EXPECT_EQ(marked, p.Marked) << p.Word;
    // A hand-written "kermit" is Kermit, not a fourth mode no command knows.
    EXPECT_EQ(MarkedProtocolOf(static_cast<char>(p.Word[0] - 'A' + 'a')), p.Marked) << p.Word;
    EXPECT_EQ(ProtocolWordOf(marked), p.Word) << p.Word;
    EXPECT_EQ(TransferSettingsOf(With("COM1~", "9600~", p.Marked, 0)).Protocol, p.Protocol) << p.Word;
  }
  // A letter no protocol has is kept as read and written back alike.
  EXPECT_EQ(MarkedProtocolOf('z'), "z~mod");
  EXPECT_EQ(ProtocolWordOf("z~mod"), "zmodem");
}

}  // namespace
