// Host ttys as COM ports: opening, line settings, exclusive use, the byte
// traffic through the service thread, the key that ends a wait, closing.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/exit.h"
#include "console/headless/headless.h"
#include "serial/serial.h"
#include "support/pty_peer.h"

namespace {

// Runs the serial port functions against a pseudo-terminal, with the test playing the far end of
// the line through its master side. SetUp names the slave as port 1's device and then calls
// InitSerialPorts, but leaves the opening to each test, since speed, parity and refusal differ
// from one to the next. Line settings are read back through the master, which shows those of the
// slave. Keys come from the headless console, because a waiting receive watches the keyboard as
// well as the line. TearDown closes all the ports by number, so none stays open into the next
// test.
struct PortFixture : ::testing::Test {
  console::headless::HeadlessConsole* hc = nullptr;
  PtyPeer peer;
  void SetUp() override {
    hc = &console::headless::Install(25);
    SetComDevice(1, peer.SlavePath());
    InitSerialPorts();
  }
  void TearDown() override {
    for (int n = 1; n <= kPortCount; ++n) ClosePort(static_cast<uint8_t>(n));
  }
  termios SlaveSettings() {
    int fd = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0) {
      tcgetattr(fd, &t);
      close(fd);
    } else {
      // Exclusive use: read the settings through the master instead.
      tcgetattr(peer.Master(), &t);
    }
    return t;
  }
};

TEST_F(PortFixture, OpensRawAt8N1WithTheSpeedAndNoFlowControl) {
  OpenPort(1, 2400, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  termios t{};
  ASSERT_EQ(tcgetattr(peer.Master(), &t), 0);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u);
  EXPECT_NE(t.c_cflag & CREAD, 0u);
  // With CLOCAL the modem control lines are ignored, so a cable without carrier detect neither
  // blocks the open nor hangs up the port.
  EXPECT_NE(t.c_cflag & CLOCAL, 0u);
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | ICRNL), 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(Ports[1].TxSize, 2048);
  EXPECT_EQ(Ports[1].RxSize, 2048);
}

// Every speed of the line table, 38400 included, which 16 bits would not
// hold; any other speed, one that 16 bits would cut to 9600 among them,
// leaves the port closed.
TEST_F(PortFixture, EachSpeedOfTheTableOpensAtThatSpeed) {
  const struct {
    int32_t Baud;
    speed_t Code;
  } speeds[] = {{300, B300},     {600, B600},     {1200, B1200}, {2400, B2400}, {4800, B4800},     {9600, B9600},
                {19200, B19200}, {38400, B38400}, {57600, B0},   {-27136, B0},  {65536 + 9600, B0}};
  for (const auto& s : speeds) {
    OpenPort(1, s.Baud, 'N', 2048, 2048);
    ASSERT_EQ(PortIsOpen(1), s.Code != B0) << s.Baud;
    if (s.Code == B0) continue;
    termios t{};
    tcgetattr(peer.Master(), &t);
    EXPECT_EQ(cfgetospeed(&t), s.Code) << s.Baud;
    ClosePort(1);
  }
}

TEST_F(PortFixture, ParityArgumentsChooseOddOrEvenParity) {
  // A pseudo-terminal always stays 8 bits without parity, so only the odd
  // flag survives to be seen here.
  for (char parity : {'O', 'E', 'x'}) {
    // The letter x stands for an argument that is neither O nor E; here it can only be shown not
    // to turn on odd parity.
    OpenPort(1, 9600, parity, 2048, 2048);
    ASSERT_TRUE(PortIsOpen(1));
    termios t{};
    tcgetattr(peer.Master(), &t);
    EXPECT_EQ((t.c_cflag & PARODD) != 0, parity == 'O') << parity;
    // Without this close the next turn would meet an open port, and a second open keeps the
    // settings of the first.
    ClosePort(1);
  }
}

TEST_F(PortFixture, SecondOpenKeepsTheFirstSpeed) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  OpenPort(1, 1200, 'N', 2048, 2048);
  termios t{};
  tcgetattr(peer.Master(), &t);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B9600));
}

TEST_F(PortFixture, CloseRestoresTheSettingsFoundAtOpen) {
  termios before{};
  tcgetattr(peer.Master(), &before);
  // These values differ from what OpenPort sets, raw mode at 9600, so a close that restored
  // nothing would show in the comparisons below.
  before.c_lflag |= ICANON | ECHO;
  before.c_iflag |= IXON | ICRNL;
  cfsetospeed(&before, B4800);
  cfsetispeed(&before, B4800);
  tcsetattr(peer.Master(), TCSANOW, &before);
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  ClosePort(1);
  EXPECT_FALSE(PortIsOpen(1));
  termios after{};
  tcgetattr(peer.Master(), &after);
  EXPECT_EQ(after.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
  EXPECT_EQ(after.c_iflag & (IXON | ICRNL), static_cast<tcflag_t>(IXON | ICRNL));
  EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B4800));
}

TEST_F(PortFixture, MissingDeviceNotATerminalAndBadArgumentsLeaveThePortClosed) {
  SetComDevice(2, "/nonexistent/ttyX");
  OpenPort(2, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(2));
  // This device can be opened but has no terminal settings, so a successful open() alone must not
  // count as an open port.
  SetComDevice(3, "/dev/null");
  OpenPort(3, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(3));
  OpenPort(1, 0, 'N', 2048, 2048);  // no speed
  EXPECT_FALSE(PortIsOpen(1));
  OpenPort(0, 9600, 'N', 2048, 2048);
  OpenPort(5, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(0));
  EXPECT_FALSE(PortIsOpen(5));
  // No key is queued here, so a read that waited on a port that does not exist would hang the
  // test.
  EXPECT_EQ(ReceiveByte(5), 0);
  OpenPort(1, 9600, 'N', 2048, 2048);  // the failed opens left nothing behind
  EXPECT_TRUE(PortIsOpen(1));
}

TEST_F(PortFixture, APortInUseElsewhereDoesNotOpenAndAnOpenPortIsExclusive) {
  int other = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  // A flock belongs to the open file description, so this second descriptor shuts out OpenPort
  // just as another process would. Closing it below releases the lock, and the same open then
  // succeeds.
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  OpenPort(1, 9600, 'N', 2048, 2048);
  EXPECT_FALSE(PortIsOpen(1));
  close(other);
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  // A terminal in exclusive mode still opens for a privileged process, so the refusal can be
  // checked only for an ordinary user.
  if (geteuid() != 0) {
    int late = open(peer.SlavePath().c_str(), O_RDWR | O_NOCTTY);
    EXPECT_LT(late, 0);
    if (late >= 0) close(late);
  }
}

TEST_F(PortFixture, BytesGoBothWaysAndUngetComesFirst) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  SendString(1, "hello");
  SendByte(1, '!');
  EXPECT_EQ(peer.Read(6), "hello!");
  peer.Send("bc");
  EXPECT_EQ(ReceiveByte(1), 'b');
  // At this point c is still unread, so the byte given back has to go in front of it, not behind.
  UngetByte(1, 'a');
  EXPECT_EQ(ReceiveByte(1), 'a');
  EXPECT_EQ(ReceiveByte(1), 'c');
}

// Whether the bytes went into the ring (an idle port) or still wait in the
// device (the program read it a moment ago, so the service thread leaves
// them there), the flush drops them.
TEST_F(PortFixture, FlushReceiveDropsWhatWaits) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  for (bool justRead : {false, true}) {
    if (justRead) {
      peer.Send("r");
      ASSERT_EQ(ReceiveByte(1), 'r');
    }
    peer.Send("old");
    // The long pause gives the service thread time to carry the bytes into the ring; the short one
    // only lets them arrive at the device.
    std::this_thread::sleep_for(std::chrono::milliseconds(justRead ? 10 : 100));
    FlushReceive(1);
    peer.Send("n");
    EXPECT_EQ(ReceiveByte(1), 'n') << (justRead ? "right after a read" : "idle port");
  }
}

TEST_F(PortFixture, AKeyEndsTheWaitWithZeroAndEmptiesTheKeyboard) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  // Two keys are given: the first is enough to end the wait, and the second shows that the rest of
  // the keyboard is emptied too.
  hc->KeysOnPoll("x y");
  EXPECT_EQ(ReceiveByte(1), 0);
  EXPECT_FALSE(console::KeyPressed());
}

TEST_F(PortFixture, AByteWaitingWinsOverAKeyButTheKeyIsEmptiedAllTheSame) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  peer.Send("Z");
  // The pause makes the byte arrive before the key is pushed, so both are ready when the receive
  // begins and the test really decides between them.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  console::PushKey(0x1E61);
  EXPECT_EQ(ReceiveByte(1), 'Z');
  EXPECT_FALSE(console::KeyPressed());
}

// The wait with a time limit: a byte, the limit, or a key that stays in
// the keyboard for its reader, even before a byte that waits.
TEST_F(PortFixture, TimedWaitEndsWithAByteTheLimitOrAKeyThatStays) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  uint8_t b = 0;
  peer.Send("Q");
  EXPECT_EQ(ReceiveByteWithin(1, 2000, b), LineWait::Byte);
  EXPECT_EQ(b, 'Q');
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReceiveByteWithin(1, 100, b), LineWait::Timeout);
  // Only the lower bound is checked, as a busy machine may wake the waiter late but never before
  // the limit.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
  console::PushKey(0x011B);
  // Unlike ReceiveByte, this wait leaves the key alone, so ReadKey still finds it and gives the
  // low byte of 0x011B, which is 0x1B.
  EXPECT_EQ(ReceiveByteWithin(1, 2000, b), LineWait::Key);
  EXPECT_EQ(console::ReadKey(), 0x1B);
  // A key waiting comes first, and the byte stays for the next read.
  peer.Send("R");
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  console::PushKey(0x011B);
  EXPECT_EQ(ReceiveByteWithin(1, 2000, b), LineWait::Key);
  EXPECT_EQ(console::ReadKey(), 0x1B);
  EXPECT_EQ(ReceiveByteWithin(1, 2000, b), LineWait::Byte);
  EXPECT_EQ(b, 'R');
  ClosePort(1);
  // A closed port answers Timeout as well, so this result alone does not tell a caller whether the
  // line was silent or the port shut.
  EXPECT_EQ(ReceiveByteWithin(1, 2000, b), LineWait::Timeout);
}

TEST_F(PortFixture, CloseLetsEveryQueuedByteReachTheLine) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  std::string data;
  for (int i = 0; i < 2000; ++i) data += static_cast<char>('A' + i % 26);
  ASSERT_TRUE(SendBlock(1, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  // The single byte follows a block of 2000, so it must come out as byte 2001, behind all that was
  // queued before it.
  SendByte(1, 0x06);
  ClosePort(1);
  EXPECT_EQ(peer.Read(2001, 3000), data + "\x06");
}

TEST_F(PortFixture, DrainWaitsUntilTheQueuedBytesLeftAndKeepsThePortOpen) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  std::string data;
  for (int i = 0; i < 2000; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_TRUE(SendBlock(1, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  DrainPort(1);
  {
    std::lock_guard lock(Ports[1].Lock);
    EXPECT_EQ(Ports[1].TxCount, 0);
  }
  ASSERT_TRUE(PortIsOpen(1));
  EXPECT_EQ(peer.Read(data.size(), 3000), data);
  SendByte(1, 0x15);
  EXPECT_EQ(peer.Read(1, 3000), "\x15");
  DrainPort(2);  // not open: nothing to wait for
  EXPECT_FALSE(PortIsOpen(2));
}

TEST_F(PortFixture, StreamOfManyRingsLosesNothing) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  std::string data(20000, '\0');
  // Since 7 is odd, the products cut to a byte run through all 256 values before repeating,
  // control codes included, so a byte altered by the terminal layer would show.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7);
  std::string got;
  // The reader has to run beside the sender: 20000 bytes are nearly ten rings of 2048, and
  // SendBlock cannot finish until the far end makes room.
  std::thread reader([&] { got = peer.Read(data.size(), 10000); });
  EXPECT_TRUE(SendBlock(1, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
  reader.join();
  EXPECT_EQ(got, data);
  EXPECT_EQ(Ports[1].OverflowCount, 0);
}

TEST_F(PortFixture, ExitHookClosesEveryOpenPort) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  base::RunExitHooks();
  EXPECT_FALSE(PortIsOpen(1));
  base::RunExitHooks();  // safe to run again
}

// RUSAGE_SELF adds up all threads of the process, so a service thread that spins is caught as well
// as a spinning receive.
double CpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

TEST_F(PortFixture, VanishedPeerKeepsTheWaitGoingUntilAKeyWithoutSpinning) {
  OpenPort(1, 9600, 'N', 2048, 2048);
  ASSERT_TRUE(PortIsOpen(1));
  peer.CloseSlave();
  peer.CloseMaster();  // the other end hangs up
  // The key comes after 600 ms, which leaves 100 ms of slack over the 0.5 s asked for below. For a
  // wait of 0.6 s the processor limit is 0.15 s, while one spinning thread would use nearly the
  // whole 0.6.
  std::thread presser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    hc->KeysOnPoll("Esc");
  });
  double cpu0 = CpuSeconds();
  auto t0 = std::chrono::steady_clock::now();
  uint8_t b = ReceiveByte(1);
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  double cpu = CpuSeconds() - cpu0;
  presser.join();
  EXPECT_EQ(b, 0);
  EXPECT_GE(wall, 0.5);  // only the key ended it
  EXPECT_LT(cpu, wall * 0.25) << "the wait must sleep, not spin";
  SendString(1, "after");  // writing to a dead line is harmless
  ClosePort(1);
  EXPECT_FALSE(PortIsOpen(1));
}

}  // namespace
