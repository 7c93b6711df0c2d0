/*
 * Checks how raw terminal bytes become key words, with the scan code in the high byte and the
 * character, or zero, in the low byte. The table-driven tests hand whole byte strings to
 * DecodeKeys through Check, which prints a readable form of the bytes on a mismatch. The last two
 * tests drive a KeyDecoder step by step, because timeouts, split input and added sequences depend
 * on state kept between calls.
 */
#include "console/keydecode.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using console::DecodeKeys;
using console::KeyDecoder;
using Words = std::vector<uint16_t>;

namespace {

// Family only labels a failure. Bytes is a std::string so that a case built with an explicit
// length can contain a NUL.
struct Case {
  const char* Family;
  std::string Bytes;
  Words Want;
};

// Makes bytes printable for failure messages: ESC [ A comes out as "ESC [ A ", and byte C3h as
// "\xC3 ".
std::string Show(const std::string& bytes) {
  std::string out;
  // Unsigned matters here: with a signed char, C3h would be negative, pass the test for control
  // bytes and print sign-extended.
  for (unsigned char c : bytes) {
    char buf[8];
    if (c == 0x1B)
      out += "ESC ";
    else if (c < 0x20 || c >= 0x7F)
      std::snprintf(buf, sizeof buf, "\\x%02X ", c), out += buf;
    else
      out += static_cast<char>(c), out += ' ';
  }
  return out;
}

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(DecodeKeys(c.Bytes), c.Want) << c.Family << ": " << Show(c.Bytes);
}

}  // namespace

// Different spellings of one key must give one word. Modifiers are dropped too: Ctrl+Up, sent as
// ESC [1;5A, gives the same 4800h as plain Up.
TEST(KeyDecode, CursorAndFunctionKeysOfEachTerminalFamily) {
  Check({
      {"xterm SS3", "\x1bOA\x1bOB\x1bOC\x1bOD", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"xterm SS3", "\x1bOH\x1bOF", {0x4700, 0x4F00}},
      {"xterm SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"xterm CSI", "\x1b[A\x1b[B\x1b[C\x1b[D\x1b[H\x1b[F", {0x4800, 0x5000, 0x4D00, 0x4B00, 0x4700, 0x4F00}},
      {"xterm CSI",
       "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"xterm CSI", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"linux", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
      {"linux", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
      {"rxvt", "\x1b[7~\x1b[8~", {0x4700, 0x4F00}},
      {"rxvt", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"rxvt suffixes", "\x1b[7$\x1b[11^\x1b[3@\x1b[5$", {0x4700, 0x3B00, 0x5300, 0x4900}},
      {"rxvt Ctrl+arrow", "\x1bOa\x1bOd", {0x4800, 0x4B00}},
      {"tmux/screen", "\x1bOA\x1bOP\x1b[1~\x1b[4~\x1b[6~", {0x4800, 0x3B00, 0x4700, 0x4F00, 0x5100}},
      {"xterm modifiers", "\x1b[1;5A\x1b[1;3B\x1b[1;2P\x1b[1;3H", {0x4800, 0x5000, 0x3B00, 0x4700}},
      {"xterm modifiers", "\x1b[3;3~\x1b[5;5~\x1b[21;2~", {0x5300, 0x4900, 0x4400}},
      {"SS3 modifier", "\x1bO2P\x1bO5A", {0x3B00, 0x4800}},
      {"keypad application mode", "\x1bOM\x1bOq\x1bOk", {0x1C0D, 0x0231, 0x0D2B}},
      {"Shift+Tab", "\x1b[Z", {0x0F00}},
  });
}

// Characters beyond ASCII arrive as UTF-8 and become their CP437 code with scan code zero, so é
// gives 0082h. Some literals are split because a hex escape would otherwise swallow a following
// letter such as b.
TEST(KeyDecode, ControlCharactersAndText) {
  Check({
      {"Enter", "\r\n", {0x1C0D, 0x1C0D}},
      {"Backspace", std::string("\x7f\x08", 2), {0x0E08, 0x0E08}},
      {"Tab", "\t", {0x0F09}},
      {"Ctrl keys", "\x03\x13\x11\x1a\x01", {0x2E03, 0x1F13, 0x1011, 0x2C1A, 0x1E01}},
      {"letters and digits", "aZ1 ", {0x1E61, 0x2C5A, 0x0231, 0x3920}},
      {"punctuation", "-/.~", {0x0C2D, 0x352F, 0x342E, 0x297E}},
      {"e acute", "\xc3\xa9", {0x0082}},
      {"box and block glyphs", "\xe2\x96\x88\xc2\xa0", {0x00DB, 0x00FF}},
      {"outside CP437 dropped",
       "a\xe2\x82\xac"
       "b",
       {0x1E61, 0x3062}},
      {"emoji dropped", "\xf0\x9f\x98\x80x", {0x2D78}},
      {"control glyph not typed",
       "\xe2\x98\xba"
       "a",
       {0x1E61}},
      {"broken UTF-8 dropped",
       "\xc3"
       "a\x80\xff"
       "b",
       {0x1E61, 0x3062}},
      {"overlong UTF-8 dropped", "\xc0\xa1\xe0\x80\xa1z", {0x2C7A}},
      {"NUL dropped", std::string("\0a", 2), {0x1E61}},
  });
}

// Alt keeps the scan code and zeroes the character: x gives 2D78h, ESC x gives 2D00h. Unknown
// sequences must vanish up to their final byte, or their parameters would show up as typed digits.
// Cases that end in the middle of a sequence also pin what the end of input settles, as with ESC O
// becoming Alt+O.
TEST(KeyDecode, EscapeAsAltPrefixAndMalformedSequences) {
  Check({
      {"Alt letters",
       "\x1bx\x1bX\x1b"
       "c\x1bg\x1bm\x1br\x1bs\x1bv",
       {0x2D00, 0x2D00, 0x2E00, 0x2200, 0x3200, 0x1300, 0x1F00, 0x2F00}},
      {"Alt digits",
       "\x1b"
       "1\x1b"
       "0",
       {0x7800, 0x8100}},
      {"Esc Esc", "\x1b\x1b", {0x011B, 0x011B}},
      {"Esc then a cursor key", "\x1b\x1b[B", {0x011B, 0x5000}},
      {"Esc then Enter", "\x1b\r", {0x011B, 0x1C0D}},
      {"unknown CSI dropped whole",
       "\x1b[99z"
       "a",
       {0x1E61}},
      {"private CSI dropped",
       "\x1b[?1;2c\x1b[<0;3;4M"
       "b",
       {0x3062}},
      {"F11/F12 and paste marks dropped",
       "\x1b[23~\x1b[24~\x1b[200~"
       "c",
       {0x2E63}},
      {"broken off by a control byte", "\x1b[1;\r", {0x1C0D}},
      {"new Esc breaks a sequence off", "\x1b[12\x1b[A", {0x4800}},
      {"unknown SS3 dropped",
       "\x1bOz"
       "d",
       {0x2064}},
      {"very long sequence dropped whole", "\x1b[" + std::string(100, '1') + "~e", {0x1265}},
      {"Esc O alone is Alt+O", "\x1bO", {0x1800}},
      {"Esc [ alone dropped", "\x1b[", {}},
  });
}

TEST(KeyDecode, LoneEscWaitsForTheDelay) {
  KeyDecoder d;
  Words out;
  // An ESC byte may begin a longer sequence, so it is held back until more bytes or the timeout
  // decide.
  console::FeedKeyByte(d, 0x1B, out);
  EXPECT_TRUE(out.empty());
  EXPECT_TRUE(console::KeyDecoderPending(d));
  console::KeyDecoderTimeout(d, out);
  EXPECT_EQ(out, Words{0x011B});
  EXPECT_FALSE(console::KeyDecoderPending(d));

  // The next key decodes normally, and a timeout with nothing pending is harmless.
  out.clear();
  console::KeyDecoderTimeout(d, out);
  console::FeedKeyBytes(d, "\x1b[B", out);
  EXPECT_EQ(out, Words{0x5000});
  EXPECT_FALSE(console::KeyDecoderPending(d));

  // A sequence split across reads still decodes when no delay passed between.
  out.clear();
  console::FeedKeyByte(d, 0x1B, out);
  // Without a final byte the 6 is still only a parameter; the tilde below completes Page Down,
  // 5100h.
  console::FeedKeyBytes(d, "[6", out);
  EXPECT_TRUE(out.empty());
  console::FeedKeyByte(d, '~', out);
  EXPECT_EQ(out, Words{0x5100});
}

TEST(KeyDecode, StringsFromTheTerminalDescription) {
  KeyDecoder d;
  // Added sequences belong to this decoder, so they are registered before any bytes are fed to it.
  console::AddKeySequence(d,
                          "\x1b"
                          "A",
                          0x4800);               // vt52 cursor up, not Alt+A
  console::AddKeySequence(d, "\x1b[M", 0x5300);  // an odd Delete key
  console::AddKeySequence(d, "x", 0x4800);       // not an escape string: ignored
  Words out;
  console::FeedKeyBytes(d,
                        "\x1b"
                        "A\x1b[Mx\x1b"
                        "b",
                        out);
  // The two registered strings win over the built-in reading, the refused "x" still types 2D78h,
  // and ESC b still falls back to Alt+B, 3000h.
  EXPECT_EQ(out, (Words{0x4800, 0x5300, 0x2D78, 0x3000}));
}
