/*
 * Checks the name layer on its own, with strings as input and no drive or host folder. A list of
 * host names goes through MapFolderNames, which pairs each with a DOS name that depends on the
 * other names in the list. The tests compare those pairs with tables, then with shuffled and
 * random folders. The rest covers the helpers for a single name: the 8.3 check, the trimming of
 * blanks, wildcard matching and the conversion between CP437 and UTF-8. The random generators have
 * fixed seeds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "dos/dos.h"
#include "dos/internal.h"
#include "base/cp437.h"

using dos::MapFolderNames;

namespace {

// Maps the whole folder and not just the one name, since a sibling can change the alias. The
// fallback text has nine characters and no dot, so it cannot equal a valid 8.3 name.
std::string DosNameOf(const std::vector<std::string>& folder, const std::string& host) {
  for (const auto& m : MapFolderNames(folder))
    if (m.HostName == host) return m.DosName;
  return "<missing>";
}

}  // namespace

TEST(Names, HostNamesAndTheir83Names) {
  // Folder is the full list given to the mapper, and Host is the entry in it whose name is
  // checked. A name that had to be shortened or altered gets a number: "Long File Name.txt" loses
  // its blanks, keeps LONGFI and becomes LONGFI~1.TXT, while "a+b.txt" is short enough but still
  // gets ~1 because its plus sign turned into an underscore.
  struct Case {
    std::vector<std::string> Folder;
    std::string Host, Dos;
  } cases[] = {
      {{"readme.txt"}, "readme.txt", "README.TXT"},
      {{"PROG.HP"}, "PROG.HP", "PROG.HP"},
      {{"Makefile"}, "Makefile", "MAKEFILE"},
      {{"myprogram.hp"}, "myprogram.hp", "MYPROG~1.HP"},
      {{"Long File Name.txt"}, "Long File Name.txt", "LONGFI~1.TXT"},
      {{"archive.tar.gz"}, "archive.tar.gz", "ARCHIV~1.GZ"},
      {{"readme.markdown"}, "readme.markdown", "README~1.MAR"},
      {{".bashrc"}, ".bashrc", "BASHRC~1"},
      {{"a+b.txt"}, "a+b.txt", "A_B~1.TXT"},
      {{"semi;colon"}, "semi;colon", "SEMI_C~1"},
      {{"abcdefghij.txt", "abcdefghijk.txt"}, "abcdefghij.txt", "ABCDEF~1.TXT"},
      {{"abcdefghij.txt", "abcdefghijk.txt"}, "abcdefghijk.txt", "ABCDEF~2.TXT"},
      // A clash of case: the name already in capitals keeps it.
      {{"short.txt", "SHORT.TXT"}, "SHORT.TXT", "SHORT.TXT"},
      {{"short.txt", "SHORT.TXT"}, "short.txt", "SHORT~1.TXT"},
      // No name in capitals: both get aliases, in byte order.
      {{"Short.txt", "short.TXT"}, "Short.txt", "SHORT~1.TXT"},
      {{"Short.txt", "short.TXT"}, "short.TXT", "SHORT~2.TXT"},
      // An alias never takes a name a host entry holds.
      {{"LONGNA~1.TXT", "longnames.txt"}, "longnames.txt", "LONGNA~2.TXT"},
      {{"caf\xC3\xA9.hp"}, "caf\xC3\xA9.hp", "CAF\x90.HP"},   // é has a capital in CP437
      {{"\xE2\x82\xAC.txt"}, "\xE2\x82\xAC.txt", "_~1.TXT"},  // the euro sign is not in CP437
      {{"bad\xFF.txt"}, "bad\xFF.txt", "BAD_~1.TXT"},         // not UTF-8
      {{"README."}, "README.", "README~1"},
      {{"two words"}, "two words", "TWOWOR~1"},
  };
  for (const Case& c : cases) EXPECT_EQ(DosNameOf(c.Folder, c.Host), c.Dos) << c.Host;
}

TEST(Names, NumbersGoOnPastNine) {
  std::vector<std::string> folder;
  // The numbers 100 to 111 all have three digits, so byte order is also the order of creation and
  // map[i] belongs to the i-th name.
  for (int i = 0; i < 12; ++i) folder.push_back("longname" + std::to_string(100 + i) + ".txt");
  auto map = MapFolderNames(folder);
  EXPECT_EQ(map[0].DosName, "LONGNA~1.TXT");
  EXPECT_EQ(map[8].DosName, "LONGNA~9.TXT");
  // The stem gives up a letter for the second digit: LONGN~10 is eight characters, where LONGNA~10
  // would be nine.
  EXPECT_EQ(map[9].DosName, "LONGN~10.TXT");
  EXPECT_EQ(map[11].DosName, "LONGN~12.TXT");
}

// The same folder content always gives the same aliases, whatever order the
// host lists it in, and the listing is in byte order of host names.
TEST(Names, AliasesAreStableAndInByteOrder) {
  std::vector<std::string> folder = {"zeta long.txt", "Alpha long.txt", "alpha long.txt", "b.txt",
                                     "\xC3\xA9t\xC3\xA9.hp"};
  auto first = MapFolderNames(folder);
  std::vector<std::string> hosts;
  for (const auto& m : first) hosts.push_back(m.HostName);
  // std::string compares bytes as unsigned, so the name starting with \xC3 belongs after the ASCII
  // ones.
  EXPECT_TRUE(std::is_sorted(hosts.begin(), hosts.end()));
  std::mt19937 rng(7);
  for (int i = 0; i < 10; ++i) {
    std::shuffle(folder.begin(), folder.end(), rng);
    auto again = MapFolderNames(folder);
    // Stops the test on a differing size, before the loop below could index past the end of again.
    ASSERT_EQ(again.size(), first.size());
    for (size_t k = 0; k < first.size(); ++k) {
      EXPECT_EQ(again[k].HostName, first[k].HostName);
      EXPECT_EQ(again[k].DosName, first[k].DosName);
    }
  }
}

// Arbitrary bytes as host names: never a crash, every DOS name valid and
// unique in its folder.
TEST(Names, ArbitraryHostNamesGiveUniqueValidNames) {
  std::mt19937 rng(1234);
  // Holds both bytes of a valid UTF-8 pair as well as stray and cut-off sequences, so random picks
  // give well-formed and broken text alike.
  const std::string alphabet = "aAbB.~ _-+;\x01\x7F\xC3\xA9\xFF\xE2\x82";
  for (int round = 0; round < 300; ++round) {
    std::set<std::string> folder;
    int count = static_cast<int>(rng() % 40);
    // A set drops repeated names, so the loop draws until count different ones are in; an empty
    // name can be among them.
    while (static_cast<int>(folder.size()) < count) {
      std::string name;
      int len = static_cast<int>(rng() % 14);
      for (int i = 0; i < len; ++i)
        name += (rng() % 4 == 0) ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
      if (name != "." && name != "..") folder.insert(name);
    }
    auto map = MapFolderNames({folder.begin(), folder.end()});
    std::set<std::string> seen;
    for (const auto& m : map) {
      EXPECT_TRUE(dos::IsValid83(m.DosName)) << m.DosName;
      EXPECT_TRUE(seen.insert(m.DosName).second) << m.DosName;
    }
  }
}

TEST(Names, IsValid83) {
  struct Case {
    const char* Name;
    bool Valid;
  } cases[] = {
      {"README.TXT", true}, {"A", true},        {"ABCDEFGH.ABC", true}, {"MYPROG~1.HP", true}, {"CAF\x90.HP", true},
      {"$#@!.{}~", true},   {"", false},        {"ABCDEFGHI", false},   {"A.ABCD", false},     {"readme.txt", false},
      {"A.B.C", false},     {"README.", false}, {".TXT", false},        {"A B", false},        {"A+B", false},
      {"A*", false},        {"A\x01", false},   {".", false},           {"..", false}};
  for (const Case& c : cases) EXPECT_EQ(dos::IsValid83(c.Name), c.Valid) << c.Name;
  // The results are ignored here; the loop covers all byte values, zero included, since the string
  // is built with an explicit length.
  for (int b = 0; b < 256; ++b) dos::IsValid83(std::string(3, static_cast<char>(b)));  // must not crash
}

// Blanks go from the end of both the stem and the extension, and a final dot goes too, but names
// made only of dots stay as they are.
TEST(Names, NormalizeDosName) {
  struct Case {
    const char* In;
    const char* Out;
  } cases[] = {{"README.   ", "README"},
               {"README.TXT  ", "README.TXT"},
               {"README  .TXT", "README.TXT"},
               {"README.", "README"},
               {"README  ", "README"},
               {".", "."},
               {"..", ".."},
               {"...", "..."},
               {"", ""},
               {"A.B.C", "A.B.C"}};
  for (const Case& c : cases) EXPECT_EQ(dos::NormalizeDosName(c.In), c.Out) << c.In;
}

TEST(Names, WildcardsMatchPaddedFields) {
  struct Case {
    const char* Pattern;
    const char* Name;
    bool Match;
  } cases[] = {{"*.*", "README.TXT", true},  {"*.*", "README", true},        {"*.*", "..", true},
               {"*.TXT", "A.TXT", true},     {"*.TXT", "A.TX", false},       {"*.txt", "A.TXT", true},
               {"*", "README", true},        {"*", "README.TXT", false},     {"A?C.*", "ABC.X", true},
               {"A?C.*", "AC.X", false},     {"A*B.TXT", "AXXXX.TXT", true}, {"????????.???", "AB.C", true},
               {"README.*", "README", true}, {"*.", "README", true},         {"*.", "README.TXT", false}};
  for (const Case& c : cases)
    EXPECT_EQ(dos::detail::MatchPattern(c.Pattern, c.Name), c.Match) << c.Pattern << " " << c.Name;
}

// The layer's own code page table must agree with the screen's.
TEST(Names, Cp437TableAgreesWithTheConsole) {
  // Control codes below 0x20 and 0x7F are left out. Each other byte must give the same UTF-8 as
  // the base table and convert back to itself.
  for (int b = 0x20; b < 0x100; ++b) {
    if (b == 0x7F) continue;
    std::string one(1, static_cast<char>(b));
    std::string utf8 = dos::detail::Cp437ToUtf8(one);
    EXPECT_EQ(utf8, base::ToUtf8(one)) << b;
    std::string back;
    EXPECT_TRUE(dos::detail::Utf8ToCp437(utf8, back)) << b;
    EXPECT_EQ(back, one) << b;
  }
}
