// Replays saved inputs through a fuzz target without libFuzzer, so that the
// corpus runs as an ordinary test in any build (with the test build's
// sanitizers): each argument is a file or a folder of files, taken in name
// order. A target that finds a fault aborts, which fails the test.
#include <stdlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

std::vector<std::filesystem::path> Inputs(const char* arg) {
  std::vector<std::filesystem::path> out;
  std::filesystem::path p(arg);
  if (std::filesystem::is_directory(p)) {
    for (const auto& e : std::filesystem::directory_iterator(p))
      if (e.is_regular_file()) out.push_back(e.path());
    std::sort(out.begin(), out.end());
  } else {
    out.push_back(p);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::vector<uint8_t>> inputs;
  for (int i = 1; i < argc; ++i) {
    for (const auto& path : Inputs(argv[i])) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      inputs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
  }
  // The targets make their work folders under TMPDIR: one of our own,
  // removed at the end.
  char tmpl[] = "/tmp/vorlane-replay-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  setenv("TMPDIR", tmpl, 1);
  for (const auto& bytes : inputs) LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
  std::error_code ec;
  std::filesystem::remove_all(tmpl, ec);
  std::printf("%zu inputs replayed\n", inputs.size());
  return inputs.empty() ? 1 : 0;
}
