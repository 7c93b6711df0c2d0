// The program as a Kermit server, fed by an arbitrary byte stream from its
// client: whatever the client asks, server mode ends (a finish, or Escape
// once nothing more comes), never crashes, writes only plain files inside
// the served folder and never through the link there, and leaves the
// file outside the folder and the folder inside it as they were. The line
// is held in memory (tests/support) and time never passes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/exit.h"
#include "console/headless/headless.h"
#include "dos/dos.h"
#include "fuzz_folder.h"
#include "support/memory_line.h"
#include "transfer/kermit/server.h"

namespace fs = std::filesystem;

namespace {

// What the client says comes after any drop of the input.
struct FuzzLine : MemoryLine {
  void Flush() override {}
};

const fs::path& Outside() {
  static const fs::path p =
      fs::path(FuzzFolder()).parent_path() / (fs::path(FuzzFolder()).filename().string() + ".out");
  return p;
}

std::string Content(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The served folder: a file to get, a folder and a link (to a file
// outside) that a client must not read or write.
void Prepare() {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(FuzzFolder(), ec)) fs::remove_all(e.path(), ec);
  fs::create_directories(Outside(), ec);
  std::ofstream(Outside() / "KEPT.TXT", std::ios::binary) << "kept";
  static const uint8_t kFile[] = "\x00\x01\x1A#&~~~~~~\x7F\x80\x81\xFF plain text";
  WriteFuzzFile("PROG", kFile, sizeof kFile);
  fs::create_directory(fs::path(FuzzFolder()) / "SUB", ec);
  fs::create_symlink(Outside() / "KEPT.TXT", fs::path(FuzzFolder()) / "LINK", ec);
}

void Check() {
  for (const auto& e : fs::directory_iterator(FuzzFolder())) {
    const std::string n = e.path().filename().string();
    const fs::file_status st = fs::symlink_status(e.path());
    bool asMade = n == "SUB"    ? fs::is_directory(st) && fs::is_empty(e.path())
                  : n == "LINK" ? fs::is_symlink(st)
                                : fs::is_regular_file(st);
    if (!asMade) abort();
  }
  if (Content(Outside() / "KEPT.TXT") != "kept") abort();
  size_t outside = 0;
  for (const auto& e : fs::directory_iterator(Outside())) outside += e.path().filename() == "KEPT.TXT" ? 0 : 1;
  if (outside != 0) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BackToFuzzFolder();
  Prepare();
  console::headless::Install(25);
  FuzzLine line;
  line.Send(std::string_view(reinterpret_cast<const char*>(data), size));
  line.IdleLimitMs = 0;  // no time passes: a wait with nothing left ends as Escape
  kermit::Session s(line);
  try {
    kermit::Serve(s, [](const kermit::Served&) {});
  } catch (const console::headless::ScriptExhausted&) {
  } catch (const base::ProgramExit&) {
  }
  Check();
  return 0;
}
