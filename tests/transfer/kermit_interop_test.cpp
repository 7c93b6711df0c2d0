// Our Kermit sender, receiver and client against C-Kermit and G-Kermit,
// file by file, byte for byte.
#include "kermit_fixture.h"

namespace {

constexpr int kPeerSeconds = 60;
// Shorter than the 60 s the peer gets, so a transfer stuck on our side is ended first.
constexpr int kWatchdogMs = 30000;

// The peer's command line for the tty it works on.
using PeerCommand = std::vector<std::string> (*)(const std::string& tty);

// Filled by position: the macros below supply Peer and OnLine as a pair, so these two fields must
// stay adjacent and in this order.
struct Variant {
  const char* Name;
  PeerCommand Peer;
  bool OnLine;   // C-Kermit: it opens the tty itself
  int OurCheck;  // the block check we ask for when sending
  bool OurRepeat;
  bool LowerCase;  // the peer stores names in small letters
};

// gtest finds this by argument lookup when it prints a parameter; without it the struct would be
// shown as raw bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.Name; }

// Two types, because an instantiation applies to one fixture and the two directions need different
// peer commands.
struct KermitSendInterop : KermitInterop, ::testing::WithParamInterface<Variant> {};
struct KermitReceiveInterop : KermitInterop, ::testing::WithParamInterface<Variant> {};

TEST_P(KermitSendInterop, BatchArrivesWhole) {
  const Variant& v = GetParam();
  auto files = KermitFiles();
  WriteFiles(files);
  // The body runs after SetUp, so these override its reset; TearDown resets them again for the
  // next variant.
  kermit::KermitOptions.Check = v.OurCheck;
  kermit::KermitOptions.Repeat = v.OurRepeat;
  LrzszPeer peer(v.OnLine ? "" : pair->B, rcv, v.Peer(pair->B), kPeerSeconds, 200);
  KeyWatchdog dog(kWatchdogMs);
  EXPECT_TRUE(KermitSendFiles(Names(files))) << Screen() << peer.Log();
  dog.Disarm();
  // Waiting for the exit also lets the peer finish its files before they are compared.
  EXPECT_EQ(peer.Wait(10000), 0) << peer.Log();
  ExpectFiles("rcv", files, v.LowerCase);
  EXPECT_EQ(Count("-> Transfert complet !"), files.size()) << Screen();
}

TEST_P(KermitReceiveInterop, BatchArrivesWhole) {
  const Variant& v = GetParam();
  auto files = KermitFiles();
  for (const auto& f : files) dir.Write("snd/" + f.Name, f.Content);
  // Received files go to the current folder, which SetUp left at T:\SND. OurCheck and LowerCase
  // are not read in this direction.
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  kermit::KermitOptions.Repeat = v.OurRepeat;
  LrzszPeer peer(v.OnLine ? "" : pair->B, snd, v.Peer(pair->B), kPeerSeconds, 300);
  KeyWatchdog dog(kWatchdogMs);
  EXPECT_TRUE(KermitReceiveFiles()) << Screen() << peer.Log();
  dog.Disarm();
  EXPECT_EQ(peer.Wait(10000), 0) << peer.Log();
  ExpectFiles("rcv", files);
  EXPECT_EQ(Count("-> Transfert complet !"), files.size()) << Screen();
}

// Must name the same files as KermitFiles(), and so must the list in GSend: a missing name would
// fail both ExpectFiles and the count of complete lines.
const char* const kAll = "EMPTY.BIN ONE.BIN N94.BIN K1.BIN BIG.BIN ALL256.BIN";

// G-Kermit takes the file names after -s, so opts go in before it. The tty is unused here because
// the peer has it as standard input and output.
std::vector<std::string> GSend(const std::string& tty, std::vector<std::string> opts) {
  (void)tty;
  std::vector<std::string> cmd = {"gkermit", "-i", "-P", "-b", "2"};
  cmd.insert(cmd.end(), opts.begin(), opts.end());
  cmd.push_back("-s");
  for (const char* n : {"EMPTY.BIN", "ONE.BIN", "N94.BIN", "K1.BIN", "BIG.BIN", "ALL256.BIN"}) cmd.push_back(n);
  return cmd;
}

// Each macro yields two initialisers, Peer and OnLine. Its arguments are pasted into the lambda
// body, so the lambda captures nothing and converts to the plain function pointer PeerCommand.
#define C_KERMIT(commands) [](const std::string& tty) { return CKermit(tty, commands); }, true
// extra is either empty or ends with a comma and a space, because msend follows it directly.
#define C_SEND(extra) \
  [](const std::string& tty) { return CKermit(tty, std::string(extra) + "msend /binary " + kAll); }, true
#define G_KERMIT(...) [](const std::string&) { return std::vector<std::string>{"gkermit", __VA_ARGS__}; }, false
#define G_SEND(...) [](const std::string& tty) { return GSend(tty, {__VA_ARGS__}); }, false

// Even parity takes the eighth bit of each byte, so bytes from 80h up must travel prefixed.
// G-Kermit stores names in small letters unless -P is given, and LowerCase follows that.
INSTANTIATE_TEST_SUITE_P(
    Peers, KermitSendInterop,
    ::testing::Values(Variant{"CKermitCheck3", C_KERMIT("receive"), 3, true, false},
                      Variant{"CKermitCheck1", C_KERMIT("set block-check 1, receive"), 1, true, false},
                      Variant{"CKermitCheck2NoRepeat", C_KERMIT("set block-check 2, receive"), 2, false, false},
                      Variant{"CKermitParity", C_KERMIT("set parity even, receive"), 3, true, false},
                      Variant{"GKermit", G_KERMIT("-i", "-b", "2", "-r"), 3, true, true},
                      Variant{"GKermitLiteralParity", G_KERMIT("-i", "-P", "-p", "e", "-b", "2", "-r"), 3, true,
                              false}),
    [](const auto& p) { return std::string(p.param.Name); });

// CKermitCheck2NoRepeat turns repeat counts off on both sides, CKermitOurRepeatOff on ours alone.
INSTANTIATE_TEST_SUITE_P(Peers, KermitReceiveInterop,
                         ::testing::Values(Variant{"CKermitCheck3", C_SEND("set block-check 3, "), 3, true, false},
                                           Variant{"CKermitCheck1", C_SEND("set block-check 1, "), 1, true, false},
                                           Variant{"CKermitCheck2NoRepeat",
                                                   C_SEND("set block-check 2, set repeat counts off, "), 2, false,
                                                   false},
                                           Variant{"CKermitOurRepeatOff", C_SEND(""), 3, false, false},
                                           Variant{"CKermitParity", C_SEND("set parity even, "), 3, true, false},
                                           Variant{"GKermit", G_SEND(), 3, true, false},
                                           Variant{"GKermitParity", G_SEND("-p", "e"), 3, true, false}),
                         [](const auto& p) { return std::string(p.param.Name); });

}  // namespace

namespace {

// C-Kermit as a server, driven as the calculator's server is: GET of
// files that exist and of one that does not, the directory, FINISH.
TEST_F(KermitInterop, ServerGetDirectoryAndFinish) {
  auto files = KermitFiles();
  for (const auto& f : files) dir.Write("snd/" + f.Name, f.Content);
  ASSERT_EQ(dos::ChangeFolder("T:\\RCV"), 0);
  // One server process answers the whole sequence, so FINISH has to come last.
  LrzszPeer server("", snd, CKermit(pair->B, "server"), kPeerSeconds);
  KeyWatchdog dog(kWatchdogMs);
  EXPECT_TRUE(KermitGetFiles("BIG.BIN")) << Screen();
  EXPECT_TRUE(KermitGetFiles("ALL256.BIN")) << Screen();
  // Places 4 and 5 in KermitFiles() are BIG.BIN and ALL256.BIN; reordering that list breaks this
  // line.
  ExpectFiles("rcv", {files[4], files[5]});

  // A refused GET returns false, shows one error and creates no file. The directory request after
  // it checks that the server still answers.
  EXPECT_FALSE(KermitGetFiles("NOSUCH.BIN"));
  EXPECT_EQ(Count("Erreur du correspondant : "), 1u) << Screen();
  EXPECT_FALSE(dir.Exists("rcv/NOSUCH.BIN"));

  std::string listing;
  EXPECT_TRUE(KermitRemoteDirectory(listing)) << Screen();
  for (const auto& f : files) EXPECT_NE(listing.find(f.Name), std::string::npos) << f.Name << "\n" << listing;

  // FINISH ends server mode, and C-Kermit then reaches the exit that CKermit() appends, which
  // gives the exit code checked below.
  EXPECT_TRUE(KermitFinish()) << Screen();
  dog.Disarm();
  EXPECT_EQ(server.Wait(10000), 0) << server.Log();
}

}  // namespace
