// A file with a read buffer reads what the disk holds, whatever the moves,
// writes, appends and cuts through the same file before: every write is on
// the disk at once and in the buffer.
#include <random>
#include <string>

#include "drive_fixture.h"

namespace {

constexpr uint32_t kRec = 10;

std::string RecordText(uint32_t n, char fill) {
  std::string r(kRec, fill);
  r.replace(0, std::to_string(n).size(), std::to_string(n));
  return r;
}

// A random walk of reads of one or more records (some as large as the
// buffer or larger), writes in place and at the end, and cuts, each from a
// random place; every read is checked against a model of the file, and the
// disk against it after every write.
TEST_F(DriveD, ReadBufferFollowsEveryWriteThroughTheFile) {
  std::string model;
  for (uint32_t n = 0; n < 12; ++n) model += RecordText(n, 'a');
  tmp_.Write("DATA.BIN", model);
  dos::File f;
  ASSERT_EQ(dos::Open(f, "DATA.BIN", dos::Mode::ReadWrite, kRec), dos::Ok);
  dos::SetReadBuffer(f, 4 * kRec);
  std::mt19937 rng(12);
  for (int step = 0; step < 3000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const auto records = static_cast<uint32_t>(model.size() / kRec);
    auto pos = static_cast<uint32_t>(rng() % (records + 2));  // sometimes past the end
    const uint32_t op = rng() % 8;
    if (op == 7 && records > 8) {  // a cut
      pos = records - 1 - static_cast<uint32_t>(rng() % 3);
      ASSERT_EQ(dos::Seek(f, pos), dos::Ok);
      ASSERT_EQ(dos::Truncate(f), dos::Ok);
      model.resize(pos * kRec);
    } else if (op >= 4) {  // a write of 1 or 2 records, in place or at the end
      if (pos > records || (op == 6 && records < 20)) pos = records;
      const uint32_t count = 1 + static_cast<uint32_t>(rng() % 2);
      std::string text;
      for (uint32_t i = 0; i < count; ++i) text += RecordText(pos + i, static_cast<char>('b' + step % 20));
      ASSERT_EQ(dos::Seek(f, pos), dos::Ok);
      uint32_t done = 0;
      ASSERT_EQ(dos::Write(f, text.data(), count, done), dos::Ok);
      model.replace(pos * kRec, std::min<size_t>(text.size(), model.size() - pos * kRec), text);
      ASSERT_EQ(tmp_.Read("DATA.BIN"), model) << "a write not on the disk at once";
      pos += count;
    } else {  // a read of 1 to 6 records
      const uint32_t want = 1 + static_cast<uint32_t>(rng() % 6);
      std::string got(want * kRec, '?');
      uint32_t done = 0;
      ASSERT_EQ(dos::Seek(f, pos), dos::Ok);
      ASSERT_EQ(dos::Read(f, got.data(), want, done), dos::Ok);
      ASSERT_EQ(done, pos >= records ? 0 : std::min(want, records - pos));
      if (done > 0) {
        ASSERT_EQ(got.substr(0, done * kRec), model.substr(pos * kRec, done * kRec));
      }
      pos += done;
    }
    uint32_t at = 0;
    ASSERT_EQ(dos::FilePos(f, at), dos::Ok);
    ASSERT_EQ(at, pos);
  }
}

}  // namespace
