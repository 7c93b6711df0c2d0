// The calculator's directory reply and its stack's level 1, as the GX and
// the SX send them.
#include "hp48/directory_list.h"

#include <gtest/gtest.h>

namespace {

TEST(DirectoryList, GxAndSxReplies) {
  // The GX: the path and free bytes first.
  hp48::DirectoryList gx = hp48::ParseDirectoryList(
      "{ HOME SUB } 127752\r\nIOPAR 29.5 List 8861\r\nKV 16.5 String 12432\r\nM 47.5 Real Array 3105\r\n");
  EXPECT_EQ(gx.Path, "{ HOME SUB }");
  EXPECT_EQ(gx.Free, "127752");
  ASSERT_EQ(gx.Variables.size(), 3u);
  EXPECT_EQ(gx.Variables[1].Name, "KV");
  EXPECT_EQ(gx.Variables[1].Size, "16.5");
  EXPECT_EQ(gx.Variables[1].Type, "String");
  EXPECT_EQ(gx.Variables[1].Checksum, "12432");
  EXPECT_EQ(gx.Variables[2].Type, "Real Array");
  // The SX: no first line; a directory among the variables.
  hp48::DirectoryList sx = hp48::ParseDirectoryList("IOPAR 29.5 List 8861\r\nSUBD 15 Directory 24171\r\n");
  EXPECT_EQ(sx.Path, "");
  ASSERT_EQ(sx.Variables.size(), 2u);
  EXPECT_EQ(sx.Variables[0].Name, "IOPAR");
  EXPECT_TRUE(sx.Variables[1].IsDirectory());
  EXPECT_FALSE(sx.Variables[0].IsDirectory());
  // An empty directory, and lines that are not variables.
  EXPECT_TRUE(hp48::ParseDirectoryList("").Variables.empty());
  EXPECT_TRUE(hp48::ParseDirectoryList("{ HOME } 100\r\n\r\nodd line\r\n").Variables.empty());
  EXPECT_EQ(hp48::ParseDirectoryList("\n\nA 1 Real 2\r").Variables.size(), 1u);
}

TEST(DirectoryList, StackLevel1) {
  EXPECT_EQ(hp48::StackLevel1("2:              { HOME }\r\n1:         { HOME SUBD }\r\n"), "{ HOME SUBD }");
  EXPECT_EQ(hp48::StackLevel1("Error: Undefined Name\r\n1:              'NOSUCH'\r\n"), "'NOSUCH'");
  EXPECT_EQ(hp48::StackLevel1("Empty Stack"), "");
}

}  // namespace
