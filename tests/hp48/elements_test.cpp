// The element tree: every row of real and hand-made objects as the viewer
// shows it, the numbers in the calculator's standard display, and damage
// found where the size walk finds it.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "base/cp437.h"
#include "hp48/charset.h"
#include "hp48/elements.h"
#include "hp48/number_text.h"
#include "hp48/object.h"
#include "support/fixture_file.h"

namespace {

// An object written nibble by nibble: fields least significant first.
struct Obj {
  // One nibble in each element, value 0 to 15, in the order the file holds them. The length is
  // kept in nibbles, so an object may end in the middle of a byte.
  std::vector<uint8_t> N;
  // Appends the low k nibbles of v, lowest first, and returns the object so that calls chain.
  // F(0x02A2C, 5) appends C, 2, A, 2, 0.
  Obj& F(uint32_t v, int k) {
    // The value is widened to 64 bits because k can exceed 8: zero fields of 10 and 12 nibbles are
    // written below, and shifting a 32-bit value by 32 or more is undefined.
    for (int i = 0; i < k; ++i) N.push_back(static_cast<uint8_t>((uint64_t{v} >> (4 * i)) & 0xF));
    return *this;
  }
  // Writes two nibbles a character, low one first, so 'X' (58h) becomes 8, 5. No count is written:
  // Str and Name put theirs in front, and callers using Chars alone must write it themselves.
  Obj& Chars(const std::string& s) {
    for (unsigned char c : s) F(c, 2);
    return *this;
  }
  // A real from its digits as written ("314159", exponent, sign).
  Obj& Real(const std::string& digits, int exponent, bool negative = false) {
    // The prolog and the 16-nibble body make 21 nibbles, the size that the length fields worked
    // out by hand below rely on.
    F(0x02933, 5);
    return Body(digits, exponent, negative);
  }
  // A real without its prolog, as array elements are stored: 3 exponent nibbles, 12 mantissa
  // nibbles, 1 sign nibble. The decimal point stands after the first digit, so "25" with exponent
  // 1 is 25 and with exponent -1 is .25.
  Obj& Body(const std::string& digits, int exponent, bool negative = false) {
    // Negative exponents are stored as 1000 minus their size: -1 becomes 999 and -499 becomes 501.
    int e = exponent < 0 ? 1000 + exponent : exponent;
    // Binary-coded decimal, one decimal digit to a nibble: exponent 12 gives 0x012, not 0x00C.
    F(static_cast<uint32_t>(e % 10 | (e / 10 % 10) << 4 | (e / 100) << 8), 3);
    // Zeros fill the mantissa on the right, which leaves the value unchanged. More than 12 digits
    // would make the unsigned count wrap, so callers must pass 12 at most.
    std::string m = digits + std::string(12 - digits.size(), '0');
    // The last digit goes first, as in every field here, which leaves the leading digit next to
    // the sign.
    for (int i = 11; i >= 0; --i) F(static_cast<uint32_t>(m[i] - '0'), 1);
    // The sign nibble is 9 for a negative number and 0 otherwise.
    return F(negative ? 9 : 0, 1);
  }
  // The length field counts its own 5 nibbles and the characters, but not the prolog. "AB" has
  // length 9 and takes 14 nibbles in all.
  Obj& Str(const std::string& s) { return F(0x02A2C, 5).F(static_cast<uint32_t>(5 + 2 * s.size()), 5).Chars(s); }
  // A prolog, a two-nibble character count and the characters. Tagged objects start the same way,
  // so the tests pass 02AFC here too and append the tagged object afterwards.
  Obj& Name(uint32_t prolog, const std::string& s) {
    return F(prolog, 5).F(static_cast<uint32_t>(s.size()), 2).Chars(s);
  }
  // Packs the nibbles behind the 8-byte header, the first of each pair in the low half of the
  // byte. An odd count leaves the last high half zero: a real's 21 nibbles take 11 bytes after the
  // header.
  std::string File() const {
    std::string out = "HPHP48-R";
    for (size_t i = 0; i < N.size(); i += 2)
      out.push_back(static_cast<char>(N[i] | (i + 1 < N.size() ? N[i + 1] : 0) << 4));
    return out;
  }
};

// The prologs that open a list and a program, and the end marker. The same marker closes
// algebraics, units, lists and programs, so a composite needs no length field but does need its
// marker.
constexpr uint32_t kList = 0x02A74, kProgram = 0x02D9D, kSemi = 0x0312B;

// Every row of a file's tree (UTF-8), then the damage the reader met.
std::vector<std::string> Tree(const std::string& file) {
  // The view starts after the header and counts nibbles, two for each byte. It points into the
  // file's own memory, so the string must outlive the reader, and it must hold at least 8 bytes or
  // the subtraction wraps.
  hp48::Nibbles n{reinterpret_cast<const uint8_t*>(file.data()) + 8, (file.size() - 8) * 2};
  hp48::ElementReader reader(n);
  std::vector<std::string> rows;
  hp48::ElementRow row;
  while (reader.Next(row)) rows.push_back(base::ToUtf8(hp48::RowText(n, row), false));
  // Asked after the last row, since the reader meets damage while it advances. The line comes last
  // and starts with "! ", so the expected rows also show how far the reader got.
  if (reader.Fault().Damaged()) rows.push_back("! " + hp48::DamageText(reader.Fault()));
  return rows;
}

// Builds an array from its element prolog, dimensions and bare bodies. The bodies are not checked
// against the dimensions, and some cases use this to make arrays that are too short.
std::string Array(uint32_t elementProlog, std::vector<uint32_t> dims, const std::vector<Obj>& bodies) {
  Obj body;
  body.F(elementProlog, 5).F(static_cast<uint32_t>(dims.size()), 5);
  for (uint32_t d : dims) body.F(d, 5);
  // Elements carry no prologs of their own, because the one at the head of the body gives the type
  // of them all.
  for (const Obj& b : bodies) body.N.insert(body.N.end(), b.N.begin(), b.N.end());
  Obj a;
  // The body is built first because its size is needed here. A 2 by 3 matrix of reals has 5 + 5 +
  // 10 + 96 = 116 nibbles of body, so its length field holds 121.
  a.F(0x029E8, 5).F(static_cast<uint32_t>(5 + body.N.size()), 5);
  a.N.insert(a.N.end(), body.N.begin(), body.N.end());
  return a.File();
}

Obj RealBody(const std::string& digits, int e, bool negative = false) { return Obj().Body(digits, e, negative); }

// A file and the rows expected from Tree, two spaces of indent for each level, with the damage
// line last if there is one.
struct TreeCase {
  const char* What;
  std::string File;
  std::vector<std::string> Rows;
};

// A directory as HOME holds its hidden entry: a real 5 under an empty
// name, then A holding 7.
std::string DirectoryWithAnEntryOfNoName() {
  // The field 38 stands at nibble 8 and leads to nibble 46, where the name of the last entry
  // starts. The 28 before that name is the size of the first entry (5 + 2 + 21) and leads back to
  // its own link, which is 0 because no entry comes before it. "A" has its count on both sides,
  // the empty name only the one. Changing an entry means working out both numbers again.
  return Obj()
      .F(0x02A96, 5)
      .F(0x7FF, 3)
      .F(38, 5)
      .F(0, 5)
      .F(0, 2)
      .Real("5", 0)
      .F(28, 5)
      .F(1, 2)
      .Chars("A")
      .F(1, 2)
      .Real("7", 0)
      .File();
}

TEST(ElementTree, RowsOfObjectsMadeOnTheCalculatorAndByHand) {
  // Three lists, each inside the one before, around the real 25, then three end markers. The real
  // is at depth 3, so its row is indented by six spaces.
  const std::string deep = [] {
    Obj o;
    for (int i = 0; i < 3; ++i) o.F(kList, 5);
    o.Real("25", 1);
    for (int i = 0; i < 3; ++i) o.F(kSemi, 5);
    return o.File();
  }();
  // Length fields in the hand-made cases are sums in nibbles, and must be redone when a field
  // changes. The first backup's 52 is 5 for the length itself, 2 + 4 + 2 for the name and its
  // counts, 5 + 5 + 14 + 5 for the list, and 5 + 5 for the checksum. The second's 33 lacks the
  // string and the list's end marker. The code object's 9 covers itself and 4 nibbles; with the
  // prolog that makes 14 nibbles, shown as 7 bytes.
  const TreeCase cases[] = {
      // Made on an emulated GX and sent from it (its padding after the object).
      {"list", FixtureBytes("objects/LI.HP"), {"Liste", "  Réel  1", "  Chaîne  \"A\"", "  Complexe  (2,3)"}},
      {"program",
       FixtureBytes("objects/PR.HP"),
       {"Programme", "  Commande  «", "  Réel  1", "  Réel  2", "  Commande  +", "  Commande  »"}},
      {"algebraic",
       FixtureBytes("objects/AL.HP"),
       {"Algébrique  'X*2+1'", "  Nom global  X", "  Réel  2", "  Commande  *", "  Réel  1", "  Commande  +"}},
      {"unit",
       FixtureBytes("objects/UN.HP"),
       {"Unité  5_m/s", "  Réel  5", "  Chaîne  \"m\"", "  Chaîne  \"s\"", "  Commande  /", "  Commande  _"}},
      // As the GX stores 2_km and 2.5_(k*m)^2/s (with a ROM real 2 as the exponent).
      {"unit with a prefix",
       Obj()
           .F(0x02ADA, 5)
           .F(0x2A2DE, 5)
           .F(0x029BF, 5)
           .F('k', 2)
           .Str("m")
           .F(0x10B7C, 5)
           .F(0x10B86, 5)
           .F(kSemi, 5)
           .File(),
       {"Unité  2_km", "  Réel  2", "  Caractère  'k'", "  Chaîne  \"m\"", "  Commande  #10B7Ch", "  Commande  _"}},
      {"unit with a power of a product",
       Obj()
           .F(0x02ADA, 5)
           .Real("25", 0)
           .Str("k")
           .Str("m")
           .F(0x10B5E, 5)
           .F(0x2A2DE, 5)
           .F(0x10B72, 5)
           .Str("s")
           .F(0x10B68, 5)
           .F(0x10B86, 5)
           .F(kSemi, 5)
           .File(),
       {"Unité  2.5_(k*m)^2/s", "  Réel  2.5", "  Chaîne  \"k\"", "  Chaîne  \"m\"", "  Commande  *", "  Réel  2",
        "  Commande  ^", "  Chaîne  \"s\"", "  Commande  /", "  Commande  _"}},
      // As the GX stores 'SIN(X)+X^2-Y/(2*Z)', '-X+ABS(Y)' and 'SQ(X)*COS(Y)-LN(Z)'.
      {"algebraic with functions and powers",
       Obj()
           .F(0x02AB8, 5)
           .Name(0x02E48, "X")
           .F(0x1B4AC, 5)
           .Name(0x02E48, "X")
           .F(0x2A2DE, 5)
           .F(0x1B02D, 5)
           .F(0x1AB67, 5)
           .Name(0x02E48, "Y")
           .F(0x2A2DE, 5)
           .Name(0x02E48, "Z")
           .F(0x1ADEE, 5)
           .F(0x1AF05, 5)
           .F(0x1AD09, 5)
           .F(kSemi, 5)
           .File(),
       {"Algébrique  'SIN(X)+X^2-Y/(2*Z)'", "  Nom global  X", "  Commande  SIN", "  Nom global  X", "  Réel  2",
        "  Commande  ^", "  Commande  +", "  Nom global  Y", "  Réel  2", "  Nom global  Z", "  Commande  *",
        "  Commande  /", "  Commande  -"}},
      {"algebraic with a negation",
       Obj()
           .F(0x02AB8, 5)
           .Name(0x02E48, "X")
           .F(0x1A995, 5)
           .Name(0x02E48, "Y")
           .F(0x1AA1F, 5)
           .F(0x1AB67, 5)
           .F(kSemi, 5)
           .File(),
       {"Algébrique  '-X+ABS(Y)'", "  Nom global  X", "  Commande  NEG", "  Nom global  Y", "  Commande  ABS",
        "  Commande  +"}},
      {"algebraic needing parentheses",
       Obj()
           .F(0x02AB8, 5)
           .Name(0x02E48, "A")
           .Name(0x02E48, "B")
           .Name(0x02E48, "C")
           .F(0x1AD09, 5)
           .F(0x1AD09, 5)
           .F(0x1A995, 5)
           .Real("3", 0, true)
           .F(0x1B02D, 5)
           .F(kSemi, 5)
           .File(),
       {"Algébrique  '(-(A-(B-C)))^-3'", "  Nom global  A", "  Nom global  B", "  Nom global  C", "  Commande  -",
        "  Commande  -", "  Commande  NEG", "  Réel  -3", "  Commande  ^"}},
      {"algebraic with a command it cannot write",
       Obj().F(0x02AB8, 5).Name(0x02E48, "X").F(0x4C5D6, 5).F(kSemi, 5).File(),
       {"Algébrique", "  Nom global  X", "  Commande  #4C5D6h"}},
      {"vector", FixtureBytes("objects/AR.HP"), {"Tableau  { 3 }", "  [ 1 2 3 ]"}},
      {"complex vector", FixtureBytes("objects/CA.HP"), {"Tableau  { 2 }", "  [ (1,2) (3,4) ]"}},
      {"directory",
       FixtureBytes("objects/DI.HP"),
       {"Répertoire", "  Variable  X", "    Réel  5", "  Variable  YZ", "    Chaîne  \"AB\""}},
      {"empty directory", FixtureBytes("objects/DE.HP"), {"Répertoire"}},
      // As HOME holds its hidden entry: an empty name has no count after it.
      {"directory with an entry of no name",
       DirectoryWithAnEntryOfNoName(),
       {"Répertoire", "  Variable", "    Réel  5", "  Variable  A", "    Réel  7"}},
      {"empty list", FixtureBytes("objects/EL.HP"), {"Liste"}},
      {"real", FixtureBytes("objects/RE.HP"), {"Réel  3.14159"}},
      {"binary integer", FixtureBytes("objects/BI.HP"), {"Entier binaire  # 499d"}},
      {"grob", FixtureBytes("objects/GR.HP"), {"Grob  16 x 8"}},
      {"empty string", FixtureBytes("objects/ES.HP"), {"Chaîne  \"\""}},
      // Real files.
      {"library",
       FixtureBytes("hp48/UTIL/tea48.lib"),
       {"Bibliothèque  772: TEA   :1.0 Tiny encryption algorithm DL 010416, 2 commandes"}},
      {"global name", FixtureBytes("hp48/JEUX/Sumr.obj"), {"Nom global  'Sumr'"}},
      // By hand.
      {"matrix",
       Array(0x02933, {2, 3},
             {RealBody("1", 0), RealBody("25", -1), RealBody("1", 12), RealBody("3", 0, true), RealBody("0", 0),
              RealBody("15", -11)}),
       {"Tableau  { 2 3 }", "  [ 1 .25 1.E12 ]", "  [ -3 0 .000000000015 ]"}},
      {"array of strings", Array(0x02A2C, {2}, {}), {"Tableau  { 2 } Chaîne"}},
      {"array with three dimensions", Array(0x02933, {1, 1, 1}, {RealBody("7", 0)}), {"Tableau  { 1 1 1 } Réel"}},
      {"array shorter than its dimensions", Array(0x02933, {2, 2}, {RealBody("1", 0)}), {"Tableau  { 2 2 } Réel"}},
      {"nested lists", deep, {"Liste", "  Liste", "    Liste", "      Réel  25"}},
      {"tagged", Obj().Name(0x02AFC, "AB").Real("5", 0).File(), {"Objet étiqueté  :AB:", "  Réel  5"}},
      {"names in a list are bare",
       Obj().F(kList, 5).Name(0x02E48, "X").Name(0x02E6D, "y").F(kSemi, 5).File(),
       {"Liste", "  Nom global  X", "  Nom local  y"}},
      {"local name alone", Obj().Name(0x02E6D, "n").File(), {"Nom local  'n'"}},
      {"xlib name and a command",
       Obj().F(kProgram, 5).F(0x02E92, 5).F(1792, 3).F(3, 3).F(0x4C5D6, 5).F(kSemi, 5).File(),
       {"Programme", "  Nom XLIB  XLIB 1792 3", "  Commande  #4C5D6h"}},
      {"characters mapped", Obj().Str("a\x8D\xAB\xE9\n\x80").File(), {"Chaîne  \"a\\->«é\\010\\<)\""}},
      {"system binary", Obj().F(0x02911, 5).F(0x1F, 5).File(), {"Entier système  <31d>"}},
      {"character", Obj().F(0x029BF, 5).F('Z', 2).File(), {"Caractère  'Z'"}},
      {"code", Obj().F(0x02DCC, 5).F(9, 5).F(0, 4).File(), {"Code  7 octets"}},
      // Exponent 99999 (-1), 15 digits 125000000000000, negative.
      {"long real", Obj().F(0x02955, 5).F(0x99999, 5).F(0, 12).F(0x125, 3).F(9, 1).File(), {"Réel étendu  -.125"}},
      // As the GX stores { 7 "QZ" } in port 0 as BK: name, object, checksum.
      {"backup",
       Obj()
           .F(0x02B62, 5)
           .F(52, 5)
           .F(2, 2)
           .Chars("BK")
           .F(2, 2)
           .F(kList, 5)
           .F(0x2A347, 5)
           .Str("QZ")
           .F(kSemi, 5)
           .F(0x02911, 5)
           .F(0xFD430, 5)
           .File(),
       {"Sauvegarde  BK", "  Liste", "    Réel  7", "    Chaîne  \"QZ\""}},
      // Its list without an end marker: read up to the backup's end, then
      // what follows the backup.
      {"backup whose object cannot be read",
       Obj()
           .F(kList, 5)
           .F(0x02B62, 5)
           .F(33, 5)
           .F(2, 2)
           .Chars("BK")
           .F(2, 2)
           .F(kList, 5)
           .F(0x2A347, 5)
           .F(0x02911, 5)
           .F(0xFD430, 5)
           .Real("5", 0)
           .F(kSemi, 5)
           .File(),
       {"Liste", "  Sauvegarde  BK", "    Liste", "      Réel  7", "      Entier système  <1037360d>",
        "    Illisible  à partir de l'octet 29", "  Réel  5"}},
      // Damage: the rows up to it, then the damage.
      {"program cut short",
       Obj().F(kProgram, 5).Real("1", 0).Real("2", 0).File().substr(0, 8 + 18),
       {"Programme", "  Réel  1", "! Objet tronqué : il manque 6 octet(s) (octet 21)"}},
      {"end marker as the object", Obj().F(kSemi, 5).File(), {"Type inconnu  prologue #0312Bh"}},
      {"end marker as a tagged object's object",
       Obj().Name(0x02AFC, "T").F(kSemi, 5).File(),
       {"Objet étiqueté  :T:", "! Marque de fin mal placée (octet 12)"}},
      {"unknown inside a list",
       Obj().F(kList, 5).Real("1", 0).F(0x02BAA, 5).F(0, 10).F(kSemi, 5).File(),
       {"Liste", "  Réel  1", "! Objet de taille inconnue (octet 21)"}},
      {"a type the reader does not know", Obj().F(0x12345, 5).F(0, 6).File(), {"Type inconnu  prologue #12345h"}},
      {"an external object", Obj().F(0x02BAA, 5).F(0, 6).File(), {"Objet externe"}},
      {"a ROM object as a tagged object's object",
       Obj().Name(0x02AFC, "T").F(0x1B4AC, 5).File(),
       {"Objet étiqueté  :T:", "  Commande  SIN"}},
      {"string length below itself", Obj().F(0x02A2C, 5).F(3, 5).File(), {"! Longueur impossible (octet 8)"}},
  };
  // Comparing whole vectors also catches missing and extra rows. Byte offsets in the damage texts
  // include the 8-byte header. In the program cut short, the second real starts at nibble 26, so
  // at byte 8 + 13 = 21; it needs 47 nibbles where 36 are left, and the missing 11 round up to 6
  // bytes.
  for (const TreeCase& c : cases) EXPECT_EQ(Tree(c.File), c.Rows) << c.What;
}

// Every cut of real programs and of a directory: the reader stops where
// Alt I's walk reports the damage, with the same words.
TEST(ElementTree, DamageIsFoundWhereTheSizeWalkFindsIt) {
  for (const char* file :
       {"hp48/JEUX/Risk.obj", "hp48/MATH/Math.obj", "hp48/MATH/Lissa.obj", "objects/DI.HP", "objects/UN.HP"}) {
    const std::string whole = FixtureBytes(file);
    // Makes sure that the loop below has cuts to try; an empty file would pass without testing
    // anything.
    ASSERT_GT(whole.size(), 10u) << file;
    // The first cut keeps the header and one byte, so the reader gets at least two nibbles and the
    // size subtraction cannot wrap.
    for (size_t cut = 9; cut < whole.size(); ++cut) {
      std::string part = whole.substr(0, cut);
      hp48::ObjectReport walk = hp48::Examine(part);
      hp48::Nibbles n{reinterpret_cast<const uint8_t*>(part.data()) + 8, (part.size() - 8) * 2};
      hp48::ElementReader reader(n);
      hp48::ElementRow row;
      // The rows do not matter here, but they must all be read, because the fault is found on the
      // way.
      while (reader.Next(row)) {
      }
      // Bytes after a complete object count as damage to the walk but not to the reader. Cuts that
      // fall behind the object's end therefore expect no fault from the reader.
      if (walk.Fault == hp48::Damage::TrailingBytes || walk.Fault == hp48::Damage::None) {
        EXPECT_FALSE(reader.Fault().Damaged()) << file << " cut at " << cut;
      } else {
        // Comparing the texts checks the kind of damage together with the amounts and the offset
        // they mention.
        EXPECT_EQ(hp48::DamageText(reader.Fault()), hp48::DamageText(walk)) << file << " cut at " << cut;
      }
    }
  }
}

// The size walk reads the entry of no name the same way (Alt I's size).
TEST(ElementTree, SizeWalkTakesAnEntryOfNoName) {
  const std::string file = DirectoryWithAnEntryOfNoName();
  hp48::ObjectReport r = hp48::Examine(file);
  EXPECT_FALSE(r.Damaged()) << hp48::DamageText(r);
  EXPECT_TRUE(r.Sized);
  // 13 for the prolog, the 3-nibble field and the offset; 7 for a link and the empty name's count;
  // 21 for the real 5; 5 for the next link; 6 for "A" between its two counts; 21 for the real 7.
  // That makes 73. A walk expecting a second count after the empty name would take two nibbles of
  // the real's prolog for it.
  EXPECT_EQ(r.Nibbles, 13u + 7 + 21 + 5 + 6 + 21);
}

TEST(ElementTree, ExportFormsOfStringsAndArrays) {
  std::string file = Obj().Str("r\xE9sum\xE9\n\x8D\x81").File();
  hp48::Nibbles n{reinterpret_cast<const uint8_t*>(file.data()) + 8, (file.size() - 8) * 2};
  std::string text;
  ASSERT_TRUE(hp48::StringUtf8(n, 0, text));
  // Unlike the rows, which show 8Dh as a backslash sequence, the export uses real Unicode
  // characters. Code 81h needs two code points, an x and a combining macron.
  EXPECT_EQ(text, "résumé\n→x\u0304");
  // A string is not an array, so there are no lines. The reverse case below returns false.
  EXPECT_TRUE(hp48::ArrayCsvLines(n, 0).empty());

  std::string matrix =
      Array(0x02933, {2, 2}, {RealBody("5", -1), RealBody("1", 12), RealBody("2", 0, true), RealBody("0", 0)});
  hp48::Nibbles m{reinterpret_cast<const uint8_t*>(matrix.data()) + 8, (matrix.size() - 8) * 2};
  // One line for each matrix row, elements in stored order. Numbers take the plain form: 0.5
  // rather than .5, and 1E12 rather than 1.E12.
  EXPECT_EQ(hp48::ArrayCsvLines(m, 0), (std::vector<std::string>{"0.5,1E12", "-2,0"}));
  EXPECT_FALSE(hp48::StringUtf8(m, 0, text));
  std::string complex = FixtureBytes("objects/CA.HP");
  hp48::Nibbles c{reinterpret_cast<const uint8_t*>(complex.data()) + 8, (complex.size() - 8) * 2};
  // A complex number contains a comma, so it is quoted to stay in one CSV field.
  EXPECT_EQ(hp48::ArrayCsvLines(c, 0), (std::vector<std::string>{"\"(1,2)\",\"(3,4)\""}));
}

// What the emulated GX showed in STD mode for each number typed.
TEST(NumberText, StandardDisplayAsTheCalculatorShowsIt) {
  // Digits and Exponent are what Obj::Body takes. In these cases a number below 1 is written out
  // as long as it needs no more than 12 decimal places, that is, its digit count minus 1 minus the
  // exponent. "15" with -11 needs 2 - 1 + 11 = 12 and stays; "123" with -11 needs 13 and becomes
  // 1.23E-11. At the other end, exponent 11 is written out and 12 is not.
  struct {
    const char* Digits;
    int Exponent;
    bool Negative;
    const char* Shown;
    const char* Plain;
  } cases[] = {
      {"5", -1, false, ".5", "0.5"},
      {"5", -1, true, "-.5", "-0.5"},
      {"1", 12, false, "1.E12", "1E12"},
      {"1", -4, false, ".0001", "0.0001"},
      {"123456789012", 11, false, "123456789012", "123456789012"},
      {"123456789012", 12, false, "1.23456789012E12", "1.23456789012E12"},
      {"1", -5, false, ".00001", "0.00001"},
      {"1", -11, false, ".00000000001", "0.00000000001"},
      {"15", -10, false, ".00000000015", "0.00000000015"},
      {"15", -11, false, ".000000000015", "0.000000000015"},
      {"1", -12, false, ".000000000001", "0.000000000001"},
      {"123", -11, false, "1.23E-11", "1.23E-11"},
      {"1", -13, false, "1.E-13", "1E-13"},
      {"123456789012", -1, false, ".123456789012", "0.123456789012"},
      {"123456789012", -2, false, "1.23456789012E-2", "1.23456789012E-2"},
      {"0", 0, false, "0", "0"},
      {"5", 0, true, "-5", "-5"},
      {"15", -499, false, "1.5E-499", "1.5E-499"},
      {"999999999999", 499, false, "9.99999999999E499", "9.99999999999E499"},
      {"125", 6, false, "1250000", "1250000"},
      {"1", 11, false, "100000000000", "100000000000"},
      {"100000000001", 11, false, "100000000001", "100000000001"},
      {"25", -3, false, ".0025", "0.0025"},
  };
  for (const auto& c : cases) {
    Obj o;
    o.Body(c.Digits, c.Exponent, c.Negative);
    // The vector starts zeroed, which the |= in the packing loop relies on. There is no file
    // header here, so the number starts at nibble 0.
    std::vector<uint8_t> packed((o.N.size() + 1) / 2);
    // Even positions go to the low half of a byte and odd ones to the high half, the same order as
    // in a file.
    for (size_t i = 0; i < o.N.size(); ++i) packed[i / 2] |= static_cast<uint8_t>(o.N[i] << ((i & 1) * 4));
    hp48::Nibbles n{packed.data(), o.N.size()};
    // ReadReal gets the position of the bare body, with no prolog before it.
    EXPECT_EQ(hp48::StandardText(hp48::ReadReal(n, 0)), c.Shown) << c.Digits << "E" << c.Exponent;
    EXPECT_EQ(hp48::PlainText(hp48::ReadReal(n, 0)), c.Plain) << c.Digits << "E" << c.Exponent;
  }
}

TEST(NumberText, BinaryIntegersInTheSixtyFourBitWord) {
  // Digits are hexadecimal, least significant first. In the last case the 7 is the seventeenth
  // digit, worth 7 times 2^64, so it falls outside the word.
  struct {
    std::vector<uint8_t> Digits;
    const char* Shown;
  } cases[] = {
      {{}, "# 0d"},
      {{0xF, 0xF}, "# 255d"},
      {std::vector<uint8_t>(16, 0xF), "# 18446744073709551615d"},
      // Digits beyond the word do not count.
      {{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7}, "# 1d"},
  };
  for (const auto& c : cases) {
    // The extra byte gives the case without digits some storage to point at; the count passed on
    // is still 0.
    std::vector<uint8_t> packed(c.Digits.size() / 2 + 1);
    for (size_t i = 0; i < c.Digits.size(); ++i) packed[i / 2] |= static_cast<uint8_t>(c.Digits[i] << ((i & 1) * 4));
    hp48::Nibbles n{packed.data(), c.Digits.size()};
    EXPECT_EQ(hp48::BinaryIntegerText(n, 0, c.Digits.size()), c.Shown);
  }
}

TEST(Charset, CalculatorCodesInCodePage437OrAsTranslationSequences) {
  // Three outcomes are covered: a single CP437 character, a calculator sequence such as \-> and,
  // for codes with neither, a backslash and three digits. Those digits are decimal: A4h gives \164
  // and 0Ah gives \010.
  struct {
    uint8_t Code;
    const char* Shown;  // UTF-8 of the CP437 text
  } cases[] = {
      {'A', "A"},     {0x83, "√"},     {0x85, "Σ"},     {0x87, "π"},     {0x89, "≤"},     {0x8D, "\\->"},
      {0x80, "\\<)"}, {0x81, "\\x-"},  {0x9F, "∞"},     {0xAB, "«"},     {0xBB, "»"},     {0xE9, "é"},
      {0xD7, "\\.x"}, {0xA4, "\\164"}, {0x0A, "\\010"}, {0x7F, "\\127"}, {0x00, "\\000"}, {0xB0, "°"},
  };
  for (const auto& c : cases) {
    std::string out;
    hp48::AppendCalculatorCp437(out, c.Code);
    // The cast makes a failure print the code as a number; a uint8_t would be printed as a raw
    // character.
    EXPECT_EQ(base::ToUtf8(out, false), c.Shown) << int(c.Code);
  }
}

// The calculator's own text transfer of the characters 128 to 255 (made on
// the emulated GX): each character CP437 lacks is written with the
// calculator's sequence, each other one is the same character.
TEST(Charset, SequencesAreTheCalculatorsOwn) {
  const std::string text = FixtureBytes("objects/CHARS.TXT");
  const size_t open = text.find('"'), close = text.rfind('"');
  // With no quote, or just one, both searches give the same result, and the substring below would
  // make no sense.
  ASSERT_NE(open, close);
  const std::string body = text.substr(open + 1, close - open - 1);
  size_t at = 0;
  for (int code = 128; code < 256; ++code) {
    // Stops the test if the text runs out early, before body[at] is read.
    ASSERT_LT(at, body.size()) << code;
    // A sequence is a backslash and three digits, or a backslash and two
    // other characters; anything else is the character itself.
    size_t len = 1;
    // Looking one past a final backslash is allowed, since a string yields a null character at its
    // size. The cast is needed because isdigit is undefined for negative char values.
    if (body[at] == '\\') len = std::isdigit(static_cast<unsigned char>(body[at + 1])) ? 4 : 3;
    const std::string theirs = body.substr(at, len);
    // Moves on whichever branch follows, so that the next code is compared with its own part of
    // the text.
    at += len;
    std::string mine;
    hp48::AppendCalculatorCp437(mine, static_cast<uint8_t>(code));
    // One byte means that CP437 has the character. The two sets number it differently (é is 82h in
    // CP437 and E9h on the calculator), so both sides are turned into Unicode before comparing.
    if (mine.size() == 1) {
      EXPECT_EQ(base::Cp437ToUnicode(static_cast<uint8_t>(mine[0])),
                hp48::CalculatorToUnicode(static_cast<uint8_t>(code)))
          << code;
    } else {
      EXPECT_EQ(mine, theirs) << code;
    }
  }
  // The 128 codes must use up the text exactly. A sequence measured with the wrong length would
  // leave characters over or run out early.
  EXPECT_EQ(at, body.size());
}

}  // namespace
