#include "shell/program.h"

#include <atomic>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "base/cp437.h"
#include "dos/dos.h"
#include "console/console.h"
#include "base/exit.h"
#include "console/terminal/terminal.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/window.h"
#include "serial/failure.h"
#include "serial/serial.h"
#include "shell/folder_list.h"
#include "shell/main_loop.h"
#include "shell/main_screen.h"
#include "shell/settings_file.h"

namespace {

// Number of the fatal error for memory exhausted (the heap overflow of the
// DOS runtime).
constexpr int kOutOfMemory = 203;

// The terminal goes back first, so the message lands on a sane screen.
int EndFatal(int number, const char* meaning) {
  base::RunExitHooks();
  console::StopTerminal();
  std::fprintf(stderr, "vorlane: erreur fatale %d: %s\n", number, meaning);
  return base::kExitFailure;
}

// A start folder held as "C:" stands for the root of its drive.
std::string StartFolderPath() {
  const std::string& f = AppSettings.StartFolder;
  return f.size() == 2 && f[1] == ':' ? f + "\\" : f;
}

// What killed runs left in a folder the program starts with (the start
// folder of the catalogue and the settings, the folder listed).
void RemoveStaleTemporariesIn(const std::string& dosFolder) {
  if (std::optional<std::string> host = dos::HostPath(dosFolder)) dos::RemoveStaleTemporaries(*host);
}

// What the work area said under the panel of code 9, once the screen is
// gone; once only (the hooks may run twice).
void SayPortFailures() {
  static std::atomic<bool> said{false};
  if (!said.exchange(true)) std::fputs(FailuresForExit().c_str(), stderr);
}

}  // namespace

void StartUp() {
  ResetFolderList();
  LoadSettings();
  DrawMainScreen();
  RemoveStaleTemporariesIn(StartFolderPath());
  RemoveStaleTemporariesIn(dos::CurrentFolder());
  DrawStatusPanel();
}

void ShutDown() {
  FolderEntries.clear();
  FolderEntries.shrink_to_fit();
  EntryCount = 0;
  if (dos::ChangeFolder(StartFolderPath()) != dos::Ok)
    ShowError(ErrorCode::BadStartFolder, "  le dossier de départ ne peut plus être rendu courant : " +
                                             base::ToUtf8(AppSettings.StartFolder) + "\n");
  CloseWindow(kWorkSlot);
  CloseWindow(kListSlot);
  CloseWindow(kInfoSlot);
  ShowCursor();
  console::SetWindow(1, 1, console::kColumns, AppSettings.ScreenLines);
  console::SetAttr(0x07);
  console::ClrScr();
}

namespace {

void Session() {
  StartUp();
  MainLoop();
  ShutDown();
}

}  // namespace

int RunSession() {
  try {
    Session();
  } catch (const base::ProgramExit& e) {
    return e.Code;
  }
  return base::kExitOk;
}

int RunGuarded(const std::function<int()>& body) {
  int code = 0;
  std::string message;
  try {
    code = body();
  } catch (const base::ProgramExit& e) {
    code = e.Code;
    message = e.Message;
  } catch (const base::FatalError& e) {
    return EndFatal(e.Number, e.what());
  } catch (const std::bad_alloc&) {
    return EndFatal(kOutOfMemory, "mémoire épuisée");
  }
  base::RunExitHooks();
  console::StopTerminal();
  std::fputs(message.c_str(), stderr);
  return code;
}

int RunProgram() {
  // Registered before the serial driver and the terminal, so that it runs
  // after them on every way out, a signal included: the screen is gone.
  base::RegisterExitHook(SayPortFailures);
  return RunGuarded([] {
    InitSerialPorts();
    dos::InitDrives();
    // StartTerminal has said why on standard error when it fails.
    if (!console::StartTerminal()) return base::kExitFailure;
    Session();
    return base::kExitOk;
  });
}
