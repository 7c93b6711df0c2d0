// The emulated HP48GX of ../shared/hp48emu (its README tells how it is
// driven): one emulator per user of this class, in a state folder and a tmux
// socket of its own, one at a time in a build (each takes a whole core).
// Every call of the harness's scripts is bounded by timeout(1).
#pragma once
#include <filesystem>
#include <string>
#include <vector>

class EmulatedCalculator {
 public:
  // The folder of the emulator harness: $VORLANE_HP48EMU, /work/shared/hp48emu
  // or a shared/hp48emu one or two folders above the source tree; empty when
  // there is none.
  static std::string HarnessFolder();

  explicit EmulatedCalculator(const std::string& stateFolder);
  ~EmulatedCalculator();  // stops the emulator
  EmulatedCalculator(const EmulatedCalculator&) = delete;
  EmulatedCalculator& operator=(const EmulatedCalculator&) = delete;

  // NoEmulator: there is no harness, or its emulator cannot be built here
  // (a missing peer: the caller skips). Failed: the emulator is there but
  // the calculator did not come up with its stack shown (a fault: the
  // caller fails, with Diagnostics()).
  enum class Outcome { Ready, NoEmulator, Failed };
  // Starts a GX (or the model given: "gx" or "sx") at (about) the real
  // calculator's speed, so that its own protocol timeouts last what they
  // last on the real one, and waits for its stack: a fresh calculator,
  // memory cleared (resumed from the one the build keeps of its first
  // start). Wire() is then its serial port. One calculator of the build
  // runs at a time: a start while another runs fails.
  Outcome Start(const std::string& model = "gx");
  const std::string& Wire() const { return wire_; }

  // Presses keys (the harness's key names or characters); false on error.
  bool Keys(const std::vector<std::string>& keys);
  // Waits until the calculator is idle, types a command line, checks that
  // its edit line shows it and presses ENTER; false when it was not taken.
  bool Run(const std::string& commandLine);
  // The LCD as text.
  std::string Screen();
  // The LCD's 131 x 64 pixels, a row a string, '#' for a dark pixel; empty
  // when the driver gave none.
  std::vector<std::string> Pixels();
  // Waits until text shows on the LCD, at most seconds.
  bool WaitFor(const std::string& text, int seconds);
  // Waits until the calculator has been idle for a second (no busy or I/O
  // annunciator lit), at most seconds: a command it runs is over.
  bool WaitIdle(int seconds);
  // Binary transfers (flag -35 set) and the Kermit server started.
  bool StartBinaryServer();

  // The pieces Run() types a command line in, each checked on the edit line
  // before the next: about a dozen characters, ending after a space outside
  // any delimiter pair, never before + - * or /.
  static std::vector<std::string> Pieces(const std::string& commandLine);

  // The last script call's output (for failure messages).
  const std::string& LastOutput() const { return output_; }
  // What the emulator said on its way: the start's output, the driver's
  // status, the screen and the emulator's own error output (for failure
  // messages).
  std::string Diagnostics();

 private:
  bool TakeTurn();
  Outcome Boot(const std::string& model, bool keep);
  void KillEmulator();
  static std::string LastLine(std::string text);
  static std::string Stamp(const std::string& emulator, const std::string& model);
  static std::string FileText(const std::filesystem::path& file);
  static bool CopyState(const std::filesystem::path& from, const std::filesystem::path& to);
  static bool KeepState(const std::filesystem::path& from, const std::filesystem::path& to, const std::string& stamp);
  static std::vector<std::string> Rows(const std::string& screen);
  static bool LineShown(const std::string& screen, const std::string& typed);
  bool EditLineShows(const std::string& typed);
  static bool Shows(const std::string& line, const std::string& typed);
  bool Taken(const std::string& commandLine, bool checked);
  int Script(const std::string& script, const std::vector<std::string>& args, int seconds);
  int Driver(const std::vector<std::string>& args, int seconds) { return Script("hp48emu.sh", args, seconds); }

  std::string harness_, state_, socket_, wire_, output_, startOutput_;
  bool started_ = false;
  int turn_ = -1;  // the lock of the calculators' turns, held while this one runs
};
