// One key of the PC keyboard folded into a one-byte command code: ordinary
// keys give their character, the extended keys that name commands give the
// codes below, every other extended key 0. The main screen, the catalogue
// and the help pages all read their keys this way, so it lives in the
// toolkit rather than in the shell.
#pragma once
#include <cstdint>

// The codes are named as the commands are (command::Help), as enumerators
// would be.
// NOLINTBEGIN(readability-identifier-naming)
namespace command {
constexpr uint8_t Help = 1, Home = 2, Config = 3, Right = 4, Up = 5, End = 6, Backspace = 8, Enter = 13, PgDn = 14,
                  EditBible = 18, Left = 19, Statistics = 20, UpdateBible = 21, Info = 23, Down = 24, PgUp = 25,
                  Quit = 27,
                  // Kermit mode: the server's directory (Alt D) and its end (Alt F).
    RemoteDirectory = 16, FinishServer = 17,
                  // An object's contents (Alt V; Ctrl+V gives the same code).
    View = 22,
                  // Kermit mode: server mode (Alt K), a command for the calculator
                  // (Alt E); Ctrl+K and Ctrl+L give the same codes.
    Serve = 11, RemoteCommand = 12;
// The picture window (Alt G; Ctrl+G gives the same code).
constexpr uint8_t Picture = 7;
}  // namespace command
// NOLINTEND(readability-identifier-naming)

// The command code of an extended key's scan code (0 when it names none).
uint8_t CommandOfScan(uint8_t scan);

// Waits for a key and returns its command code. Both bytes of an extended
// key are read.
uint8_t ReadCommandKey();
