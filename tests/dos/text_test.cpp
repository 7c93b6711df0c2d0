/*
 * Exercises dos::TextFile in both directions: raw bytes put on the fixture's drive are read back
 * as lines, and lines written through it are compared as raw bytes. The reading tests go through a
 * helper that opens, reads to the end and closes, so every one of them also checks for a clean
 * finish.
 */
#include "drive_fixture.h"

namespace {

std::vector<std::string> Lines(const std::string& dosPath, size_t maxLen) {
  dos::TextFile t;
  std::vector<std::string> out;
  EXPECT_EQ(dos::OpenText(t, dosPath), dos::Ok);
  std::string line;
  int error = dos::Ok;
  while (dos::ReadLine(t, line, maxLen, error)) out.push_back(line);
  // ReadLine returns false at the end of the file and on a failure alike; only error tells them
  // apart.
  EXPECT_EQ(error, dos::Ok);
  EXPECT_TRUE(line.empty());
  EXPECT_EQ(dos::CloseText(t), dos::Ok);
  return out;
}

using V = std::vector<std::string>;

}  // namespace

TEST_F(DriveD, TextLinesEndInCrLfOrLf) {
  struct Case {
    std::string Bytes;
    size_t MaxLen;
    V Want;
  } cases[] = {
      {"SET PATH C:\\HP\r\nSET PORT COM1\r\n", 255, {"SET PATH C:\\HP", "SET PORT COM1"}},
      {"one\ntwo\r\nthree", 255, {"one", "two", "three"}},
      {"\r\n\n\r\nlast\r\n", 255, {"", "", "", "last"}},
      {"", 255, {}},
      {"a\rb\r\n", 255, {"a\rb"}},  // a lone CR is a character
      {std::string("n\0l\x01\xFF\r\n", 7), 255, {std::string("n\0l\x01\xFF", 5)}},
      {"abcdefghij\r\nxy\r\n", 4, {"abcd", "xy"}},  // cut, the rest skipped
      {"abcd\r\nxy\r\n", 4, {"abcd", "xy"}},
      {"abc\rX\r\n", 4, {"abc\r"}},  // cut just after a CR that is not the ending
      {"abc\r\n", 0, {""}},
  };
  for (const Case& c : cases) {
    tmp_.Write("t.txt", c.Bytes);
    EXPECT_EQ(Lines("D:\\T.TXT", c.MaxLen), c.Want) << c.Bytes;
  }
}

// A line of megabytes is read in chunks and only its first characters kept.
TEST_F(DriveD, HugeLineIsCut) {
  std::string huge(5 << 20, 'x');
  // The marked first character shows that the cut keeps the start of the line.
  huge[0] = 'S';
  tmp_.Write("big.txt", huge + "\r\nnext\r\n");
  V got = Lines("BIG.TXT", 255);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], "S" + std::string(254, 'x'));
  EXPECT_EQ(got[1], "next");
}

TEST_F(DriveD, TextWrittenWithCrLf) {
  dos::TextFile t;
  ASSERT_EQ(dos::CreateText(t, "D:\\HP_STAT.PRN"), dos::Ok);
  EXPECT_EQ(dos::WriteText(t, "Total "), dos::Ok);
  EXPECT_EQ(dos::WriteLine(t, "12"), dos::Ok);
  for (int i = 0; i < 3000; ++i) EXPECT_EQ(dos::WriteLine(t, "line " + std::to_string(i)), dos::Ok);
  EXPECT_EQ(dos::CloseText(t), dos::Ok);
  std::string bytes = tmp_.Read("HP_STAT.PRN");
  EXPECT_EQ(bytes.substr(0, 18), "Total 12\r\nline 0\r\n");
  EXPECT_EQ(bytes.substr(bytes.size() - 11), "line 2999\r\n");
  V lines = Lines("hp_stat.prn", 255);
  // The 3000 numbered lines plus the one joined from WriteText and WriteLine.
  EXPECT_EQ(lines.size(), 3001u);
}

TEST_F(DriveD, TextWriteOnFullDiskReportsDiskFull) {
  dos::TextFile t;
  ASSERT_EQ(dos::CreateText(t, "FULL.PRN"), dos::Ok);
  dos::SetWriteLimit(5);
  EXPECT_EQ(dos::WriteLine(t, "0123456789"), dos::Ok);  // still buffered
  // The 12 buffered bytes reach the disk only here, so a caller that ignores CloseText's result
  // misses the failure.
  EXPECT_EQ(dos::CloseText(t), dos::DiskFull);
  EXPECT_EQ(tmp_.Read("FULL.PRN"), "01234");
}
