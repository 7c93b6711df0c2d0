#include "screen/command_key.h"

#include "console/console.h"

uint8_t CommandOfScan(uint8_t scan) {
  namespace k = console::key;
  switch (scan) {
    case k::F1: return command::Help;
    case k::Home: return command::Home;
    case 0x2E: return command::Config;  // Alt C
    case k::Right: return command::Right;
    case k::Up: return command::Up;
    case k::End: return command::End;
    case k::PgDn: return command::PgDn;
    case 0x13: return command::EditBible;  // Alt R
    case k::Left: return command::Left;
    case 0x1F: return command::Statistics;   // Alt S
    case 0x32: return command::UpdateBible;  // Alt M
    case k::Down: return command::Down;
    case k::PgUp: return command::PgUp;
    case 0x17: return command::Info;             // Alt I (Ctrl+W gives the same code)
    case 0x2D: return command::Quit;             // Alt X, the same code as Esc
    case 0x20: return command::RemoteDirectory;  // Alt D
    case 0x21: return command::FinishServer;     // Alt F
    case 0x2F: return command::View;             // Alt V
    case 0x22: return command::Picture;          // Alt G
    case 0x25: return command::Serve;            // Alt K
    case 0x12: return command::RemoteCommand;    // Alt E
    default: return 0;
  }
}

uint8_t ReadCommandKey() {
  uint8_t ch = console::ReadKey();
  if (ch != 0) return ch;
  return CommandOfScan(console::ReadKey());
}
