// Every way out of the program goes through here, so that the terminal and
// the serial ports are always put back.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>

namespace base {

// The program's exit codes; a signal that ends it gives 128 + the signal.
constexpr int kExitOk = 0;
constexpr int kExitFatalPanel = 1;  // after a fatal error panel (codes 1 to 8)
constexpr int kExitFailure = 2;     // a fatal error, a terminal that cannot be used, a wrong argument

// Thrown to end the program with an exit code (the fatal error panel, the
// end of the main loop). main() catches it; tests may catch it too. Message
// (UTF-8, lines ended by a line feed) goes to standard error once the
// terminal is back: the screen that said why is gone by then.
struct ProgramExit {
  int Code = 0;
  std::string Message;
};

// Thrown for a fatal error: an input/output failure the program does not
// handle, or memory exhausted. main() restores the terminal, prints one line
// on standard error with the number and meaning, and exits with code 2.
struct FatalError : std::runtime_error {
  FatalError(int number, const std::string& meaning) : std::runtime_error(meaning), Number(number) {}
  int Number;
};

[[noreturn]] void EndProgram(int code, std::string message = {});
[[noreturn]] void Fatal(int number, const std::string& meaning);

// Hooks that run on every way out, last registered first (the serial
// driver's port closing, the terminal restore). They must be safe to run
// more than once. Signals are taken by a thread of their own, which runs
// these hooks as ordinary code before the process ends.
// A stretch of work that the end of the program must not cut in two, such
// as one record going into a file: while one is held, a signal that ends
// the program waits for it to finish. The signal thread calls
// HoldWholeWrites first; from then on no new stretch begins (the program
// stops at the next one), and that thread's own writes still go through.
class WholeWrite {
 public:
  WholeWrite();
  ~WholeWrite();
  WholeWrite(const WholeWrite&) = delete;
  WholeWrite& operator=(const WholeWrite&) = delete;
};
void HoldWholeWrites();

void RegisterExitHook(std::function<void()> hook);
void RunExitHooks();
void ClearExitHooks();  // tests

}  // namespace base
