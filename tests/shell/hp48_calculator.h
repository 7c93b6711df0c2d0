// The emulated HP48GX of ../shared/hp48emu (its README tells how it is
// driven): one emulator per test, in a state folder and a tmux socket of its
// own, so that tests may run side by side. Every call of the driver script
// is bounded by timeout(1).
#pragma once
#include <string>
#include <vector>

class EmulatedCalculator {
 public:
  // The folder of the emulator harness: $VORLANE_HP48EMU, /work/shared/hp48emu
  // or ../shared/hp48emu beside the source tree; empty when there is none.
  static std::string HarnessFolder();

  explicit EmulatedCalculator(const std::string& stateFolder);
  ~EmulatedCalculator();  // stops the emulator
  EmulatedCalculator(const EmulatedCalculator&) = delete;
  EmulatedCalculator& operator=(const EmulatedCalculator&) = delete;

  // Starts a GX at (about) the real calculator's speed, so that its own
  // protocol timeouts last what they last on the real one; false when it
  // did not come up. Wire() is then its serial port.
  bool Start();
  const std::string& Wire() const { return wire_; }

  // Types a command line and presses ENTER; false when it was not taken.
  bool Run(const std::string& commandLine);
  // The LCD as text.
  std::string Screen();
  // Waits until text shows on the LCD, at most seconds.
  bool WaitFor(const std::string& text, int seconds);
  // Binary transfers (flag -35 set) and the Kermit server started.
  bool StartBinaryServer();

  // The last driver call's output (for failure messages).
  const std::string& LastOutput() const { return output_; }
  // What the emulator said on its way: the driver's status and its own
  // error output (for failure messages).
  std::string Diagnostics();

 private:
  int Driver(const std::vector<std::string>& args, int seconds);

  std::string harness_, state_, socket_, wire_, output_;
  bool started_ = false;
};
