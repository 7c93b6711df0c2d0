// What the calculator's server says of its variables: the reply to a
// directory command (the GX's first line "{ HOME DIR } 127752", the path
// and the free bytes; the SX has no such line), then one line per
// variable "NAME 16.5 String 12432" (name, size in bytes, type in words,
// BYTES checksum in decimal); and the level 1 of its stack in the reply
// to a command line ("1:   { HOME DIR }").
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace hp48 {

struct Variable {
  std::string Name;  // the calculator's bytes
  std::string Size;  // as sent ("16.5")
  std::string Type;  // as sent, words and all ("Directory", "Real Array")
  std::string Checksum;
  bool IsDirectory() const { return Type == "Directory"; }
};

struct DirectoryList {
  std::string Path;  // "{ HOME DIR }", empty when the reply has none
  std::string Free;  // the free bytes that follow the path
  std::vector<Variable> Variables;
};

// Reads a reply, line ends CR LF, LF or CR. A line that is not a variable
// line (fewer than four words) is left out.
DirectoryList ParseDirectoryList(std::string_view text);

// The object in level 1 of a stack shown as text ("2: ...", "1: { HOME }"):
// what follows "1:", blanks around it dropped; empty when there is none.
std::string StackLevel1(std::string_view text);

}  // namespace hp48
