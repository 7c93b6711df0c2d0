// The program as a Kermit server, with C-Kermit as its client over a socat
// pseudo-terminal pair: what C-Kermit sends arrives byte for byte in the
// served folder, what it gets arrives byte for byte in its own, its remote
// directory lists the folder and FINISH ends the server; names that would
// leave the folder or go through a link are refused, and nothing outside
// the folder is written or read.
#include <filesystem>

#include "kermit_fixture.h"
#include "transfer/serial_line.h"
#include "transfer/kermit/server.h"

namespace {

constexpr int kPeerSeconds = 90;

struct KermitServerInterop : KermitInterop {
  std::vector<kermit::Served> served;
  kermit::ServerEnd Serve() {
    transfer::SerialLine link(1);
    kermit::Session s(link);
    return kermit::Serve(s, [&](const kermit::Served& e) { served.push_back(e); });
  }
  // C-Kermit as a client: set up as the calculator's own client side is.
  std::vector<std::string> Client(const std::string& commands) {
    return CKermit(pair->B, "set protocol kermit {} {} {}, " + commands);
  }
};

TEST_F(KermitServerInterop, SendGetDirectoryAndFinish) {
  namespace fs = std::filesystem;
  auto files = KermitFiles();
  for (const auto& f : files) dir.Write("srv/" + f.Name, f.Content);
  const std::vector<TestFile> up = {{"UP1.BIN", RandomBytes(5000, 7)}, {"UP2.BIN", RandomBytes(300, 8)}};
  for (const auto& f : up) dir.Write("rcv/" + f.Name, f.Content);
  TempDir outside;
  fs::create_symlink(outside.Write("OUTSIDE.TXT", "kept"), dir.Path() + "/srv/LINK.TXT");
  ASSERT_EQ(dos::ChangeFolder("T:\\SRV"), 0);

  LrzszPeer peer("", rcv,
                 Client("send /binary UP1.BIN, send /binary UP2.BIN, send /as-name:../EVIL.BIN UP1.BIN, "
                        "send /as-name:LINK.TXT UP2.BIN, get BIG.BIN, get all256.bin, get EMPTY.BIN, "
                        "get LINK.TXT, get ../srv/ONE.BIN, remote directory > listing.txt, finish"),
                 kPeerSeconds, 200);
  KeyWatchdog dog(60000);
  EXPECT_EQ(Serve(), kermit::ServerEnd::Finished) << Screen() << peer.Log();
  dog.Disarm();
  // C-Kermit's exit status: a send (1) and a get (2) failed, as they must.
  EXPECT_EQ(peer.Wait(10000), 3) << peer.Log();

  ExpectFiles("srv", up);
  ExpectFiles("rcv", {files[0], files[4], files[5]});
  EXPECT_FALSE(dir.Exists("rcv/LINK.TXT"));
  EXPECT_FALSE(dir.Exists("EVIL.BIN"));
  EXPECT_EQ(outside.Read("OUTSIDE.TXT"), "kept");
  EXPECT_TRUE(fs::is_symlink(dir.Path() + "/srv/LINK.TXT"));
  ASSERT_TRUE(dir.Exists("rcv/listing.txt")) << peer.Log();
  std::string listing = dir.Read("rcv/listing.txt");
  for (const auto& f : files) EXPECT_NE(listing.find(f.Name), std::string::npos) << f.Name << "\n" << listing;

  // One report per exchange, in order: refusals and failures as such.
  std::string kinds;
  int ok = 0;
  for (const auto& e : served) {
    kinds += e.Type;
    ok += e.Ok ? 1 : 0;
  }
  EXPECT_EQ(kinds, "SSSSRRRRRGG") << peer.Log() << Screen();
  EXPECT_EQ(ok, 2 + 3 + 2) << peer.Log();
}

}  // namespace
