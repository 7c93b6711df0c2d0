// The settings reader over any HP48.INI: an error panel or a main screen,
// never a crash, whatever the bytes (NULs, binary, huge lines).
#include <cstdint>

#include "fuzz_folder.h"
#include "base/exit.h"
#include "console/headless/headless.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "shell/main_screen.h"
#include "shell/settings_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  BackToFuzzFolder();
  WriteFuzzFile("HP48.INI", data, size);
  auto& hc = console::headless::Install(25);
  hc.Keys("Esc Esc Esc");
  ResetAppSettings();
  ResetWindows();
  try {
    LoadSettings();
    DrawMainScreen();
  } catch (const base::ProgramExit&) {
  } catch (const console::headless::ScriptExhausted&) {
  }
  return 0;
}
