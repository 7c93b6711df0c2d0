/*
 * Handles the command line and gives the caller either an exit code or -1 when no answer was asked
 * for. AnswerCommandLine walks the arguments once, passes each --comN device to the port naming as
 * it meets it, and only notes --help or --version. The answer is printed after the loop, so the
 * whole line has been checked by then. The help joins fixed French texts with two parts worked out
 * at run time: the path of the example settings file and the device of each port.
 */
#include "shell/arguments.h"

#include <limits.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <string_view>

#include "base/exit.h"
#include "serial/names.h"
#include "serial/serial.h"

#ifndef VORLANE_VERSION
#define VORLANE_VERSION "1.0"
#endif
#ifndef VORLANE_DOCDIR
// Must stay a string literal, as must the other two defaults: they are joined to neighbouring
// literals at compile time.
#define VORLANE_DOCDIR "/usr/local/share/doc/vorlane"
#endif
#ifndef VORLANE_DOCDIR_FROM_BIN
#define VORLANE_DOCDIR_FROM_BIN "../share/doc/vorlane"
#endif

namespace {

// Texts on a Linux terminal, in the program's language, as UTF-8 (the
// locale of the shell, not code page 437: the program's screen is not up).
constexpr const char* kUsage = "Usage : vorlane [--comN PÉRIPHÉRIQUE]... [--help | --version]\n";

constexpr const char* kHelpHead =
    "\n"
    "HP Vorlane : transferts de fichiers avec la calculatrice HP48 (XMODEM,\n"
    "YMODEM, Kermit) et catalogue de ses programmes (la Bible, RU_Zedov), en\n"
    "plein écran dans un terminal d'au moins 80 x 25.\n"
    "\n"
    "Sans argument, vorlane démarre dans le dossier courant, qui doit contenir\n"
    "le fichier de réglages HP48.INI : six lignes, dans cet ordre, chaque\n"
    "mot-clé en capitales suivi d'un blanc. Par exemple :\n"
    "\n"
    "SET PATH C:\\\n"
    "SET PORT COM1\n"
    "SET BAUD 9600\n"
    "SET MODE Xmodem\n"
    "SET SIZE 1024\n"
    "SET LINE 25\n"
    "\n"
    "  SET PATH   dossier affiché au départ (DOS, ou Linux s'il commence par /)\n"
    "  SET PORT   COM1 ou COM2, ou le chemin du périphérique de COM1\n"
    "  SET BAUD   1200, 2400, 4800 ou 9600\n"
    "  SET MODE   Xmodem, Ymodem ou Kermit (la première lettre, en capitale\n"
    "             ou non)\n"
    "  SET SIZE   1024 ou 128 (octets par bloc)\n"
    "  SET LINE   25, 43 ou 50 (lignes d'écran)\n"
    "\n";

// Then the example file's place and the serial ports, known at run time.
constexpr const char* kHelpTail =
    "La touche Alt C du programme modifie les réglages et les enregistre.\n"
    "\n"
    "Variables d'environnement :\n"
    "  VORLANE_DRIVE_A ... VORLANE_DRIVE_Z\n"
    "             le dossier Linux d'une lettre de lecteur DOS (C: est /)\n"
    "  VORLANE_COM1 ... VORLANE_COM4\n"
    "             le périphérique série d'un port que --comN ne nomme pas\n"
    "  TERM       le type du terminal (xterm-256color, tmux-256color, linux...)\n"
    "\n"
    "Options :\n"
    "  --com1 PÉRIPHÉRIQUE ... --com4 PÉRIPHÉRIQUE, ou --com1=PÉRIPHÉRIQUE\n"
    "             le périphérique série d'un port : --com1 /dev/ttyUSB0\n"
    "  --help     cette aide\n"
    "  --version  la version\n"
    "\n";

// These numbers are plain text, not built from the base::kExit constants, so a change there has to
// be repeated here.
constexpr const char* kHelpCodes =
    "Codes de sortie : 0 après Echap ou Alt X, 1 après un panneau d'erreur\n"
    "fatale, 2 après une erreur fatale, sans terminal utilisable ou pour un\n"
    "argument inconnu, 128 + n après le signal n. Voir aussi man vorlane.\n";

constexpr const char* kVersion = "vorlane (HP Vorlane) " VORLANE_VERSION "\n";

// The example settings file: beside the program as an install lays it out
// (whatever prefix it was installed to), else where it was configured to go.
std::string ExampleFile() {
  char self[PATH_MAX];
  // readlink writes no terminating zero; the byte held back here leaves room for the one added
  // below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    self[n] = 0;
    std::string bin(self);
    // Cuts the program's name and the slash before it: /opt/v/bin/vorlane becomes /opt/v/bin.
    bin.resize(bin.rfind('/'));
    char real[PATH_MAX];
    const std::string candidate = bin + "/" VORLANE_DOCDIR_FROM_BIN "/HP48.INI.example";
    // realpath fails when the file does not exist, so it serves as the existence test too; on
    // success it also removes the "..", giving /opt/v/share/doc/vorlane/HP48.INI.example with the
    // default folder.
    if (realpath(candidate.c_str(), real) != nullptr) return real;
  }
  return VORLANE_DOCDIR "/HP48.INI.example";
}

// Which device each port uses, and why.
std::string PortLines() {
  std::string out =
      "Ports série : --comN, sinon VORLANE_COMn, sinon (pour COM1) un chemin\n"
      "dans SET PORT, ou le seul adaptateur USB série de /dev/serial/by-id\n"
      "s'il n'y en a qu'un ; sinon /dev/ttyS0 ... /dev/ttyS3. Ici :\n";
  for (int port = 1; port <= kPortCount; ++port) {
    PortNaming n = PortNamingOf(port);
    out += "  COM" + std::to_string(port) + "       " + n.Device + " (" + SourceWords(port, n.Source) + ")\n";
  }
  return out + "\n";
}

std::string HelpText() {
  return std::string(kHelpHead) + "Ce fichier d'exemple : " + ExampleFile() + "\n" + kHelpTail + PortLines() +
         kHelpCodes;
}

// A failed write (a closed or full output) is an error, not a success.
int Print(std::FILE* to, const std::string& text, int code) {
  std::fputs(text.c_str(), to);
  // Output is buffered, so a full disk may show only at the flush; ferror catches a write that
  // failed before it.
  return std::fflush(to) == 0 && !std::ferror(to) ? code : base::kExitFailure;
}

int UsageError(std::FILE* err) {
  // Print's result can be ignored: written or not, the code is the failure one.
  Print(err, std::string(kUsage) + "Essayez : vorlane --help\n", base::kExitFailure);
  return base::kExitFailure;
}

// The port of "--comN" or "--comN=...": 1 to 4, else 0.
int ComOption(std::string_view arg) {
  // The length test comes first because it makes arg[5] valid. The upper bound compares one digit,
  // so it holds only while kPortCount is at most 9.
  if (arg.size() < 6 || arg.substr(0, 5) != "--com" || arg[5] < '1' || arg[5] > '0' + kPortCount) return 0;
  // "--com3" and "--com3=/dev/ttyS0" give 3; "--com12" gives 0, since its seventh character is not
  // '='.
  return arg.size() == 6 || arg[6] == '=' ? arg[5] - '0' : 0;
}

}  // namespace

int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  const char* answer = nullptr;  // --help or --version
  int answers = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (int port = ComOption(arg)) {
      std::string device;
      // Longer than six characters means the "=" form, with the device from index 7; otherwise the
      // next argument is consumed as the device.
      if (arg.size() > 6)
        device = arg.substr(7);
      else if (i + 1 < argc)
        device = argv[++i];
      // Reached by "--com1=" and by a final "--com1" with nothing after it.
      if (device.empty()) return UsageError(err);
      NamePortDevice(port, device, DeviceSource::Option);
    } else if (arg == "--help" || arg == "--version") {
      answer = argv[i];
      ++answers;
    } else {
      return UsageError(err);
    }
  }
  // Repeating the same option counts as well: "--help --help" is a usage error.
  if (answers > 1) return UsageError(err);
  if (!answer) return -1;
  if (std::strcmp(answer, "--version") == 0) return Print(out, kVersion, base::kExitOk);
  return Print(out, std::string(kUsage) + HelpText(), base::kExitOk);
}
