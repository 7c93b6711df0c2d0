/*
 * Settles a run that was given arguments, before the full-screen program starts. AnswerCommandLine
 * picks the texts and the stream, and Print writes them and turns the outcome into an exit code. A
 * result of 0 or more is the process's exit code; a negative one tells the caller to go on and run
 * the program.
 */
#include "shell/arguments.h"

#include <cstring>

#include "base/exit.h"

#ifndef VORLANE_VERSION
#define VORLANE_VERSION "1.0"
#endif
#ifndef VORLANE_DOCDIR
// A build may define its own value, but it must be a string literal: the help text joins it to its
// neighbours by literal concatenation.
#define VORLANE_DOCDIR "/usr/local/share/doc/vorlane"
#endif

namespace {

// Texts on a Linux terminal, in the program's language, as UTF-8 (the
// locale of the shell, not code page 437: the program's screen is not up).
constexpr const char* kUsage = "Usage : vorlane [--help | --version]\n";

constexpr const char* kHelp =
    "\n"
    "HP Vorlane : transferts de fichiers avec la calculatrice HP48 (XMODEM,\n"
    "YMODEM) et catalogue de ses programmes (la Bible, RU_Zedov), en plein\n"
    "écran dans un terminal d'au moins 80 x 25.\n"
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
    "  SET PORT   COM1 ou COM2\n"
    "  SET BAUD   1200, 2400, 4800 ou 9600\n"
    "  SET MODE   Xmodem, Ymodem ou Kermit\n"
    "  SET SIZE   1024 ou 128 (octets par bloc)\n"
    "  SET LINE   25, 43 ou 50 (lignes d'écran)\n"
    "\n"
    "Ce fichier d'exemple : " VORLANE_DOCDIR
    "/HP48.INI.example\n"
    "La touche Alt C du programme modifie les réglages et les enregistre.\n"
    "\n"
    "Variables d'environnement :\n"
    "  VORLANE_DRIVE_A ... VORLANE_DRIVE_Z\n"
    "             le dossier Linux d'une lettre de lecteur DOS (C: est /)\n"
    "  VORLANE_COM1 ... VORLANE_COM4\n"
    "             le périphérique série de chaque port (/dev/ttyS0 ...)\n"
    "  TERM       le type du terminal (xterm-256color, tmux-256color, linux...)\n"
    "\n"
    "Options :\n"
    "  --help     cette aide\n"
    "  --version  la version\n"
    "\n"
    "Codes de sortie : 0 après Echap ou Alt X, 1 après un panneau d'erreur\n"
    "fatale, 2 après une erreur fatale, sans terminal utilisable ou pour un\n"
    "argument inconnu, 128 + n après le signal n. Voir aussi man vorlane.\n";

constexpr const char* kVersion = "vorlane (HP Vorlane) " VORLANE_VERSION "\n";

// A failed write (a closed or full output) is an error, not a success.
int Print(std::FILE* to, const char* text, const char* more, int code) {
  std::fputs(text, to);
  if (more) std::fputs(more, to);
  // Output is buffered, so a full disk may show only at the flush; ferror also catches a failure
  // already met by fputs, whose results are not tested.
  return std::fflush(to) == 0 && !std::ferror(to) ? code : base::kExitFailure;
}

}  // namespace

int AnswerCommandLine(int argc, const char* const* argv, std::FILE* out, std::FILE* err) {
  // Also covers an argc of 0, where argv[1] must not be read.
  if (argc <= 1) return -1;
  // The exact count makes "--help --version" a usage error, not a request for help.
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) return Print(out, kUsage, kHelp, base::kExitOk);
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return Print(out, kVersion, nullptr, base::kExitOk);
  Print(err, kUsage, "Essayez : vorlane --help\n", base::kExitFailure);
  // Print's result can be dropped: the code is the failure one whether or not the usage could be
  // written.
  return base::kExitFailure;
}
