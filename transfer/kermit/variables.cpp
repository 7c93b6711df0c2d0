// Alt D: the calculator's current directory as a list in the work area,
// its path on top, a bar on one variable. Enter goes into a directory (or
// marks a variable), Backspace goes up, PgDn fetches the marked variables
// (or the highlighted one), Del purges one after a question, Esc ends. Each
// step is a command to the calculator's server; the list is read again
// after every step that changes it. A reply that is not a calculator's
// (a PC Kermit server's listing) is shown as text, page by page.
#include <algorithm>
#include <cstdio>

#include "base/cp437.h"
#include "console/console.h"
#include "hp48/charset.h"
#include "hp48/directory_list.h"
#include "screen/window.h"
#include "transfer/kermit/commands.h"
#include "transfer/kermit/kermit.h"
#include "transfer/session.h"
#include "transfer/state.h"
#include "transfer/work_area.h"

namespace {

constexpr uint8_t kTextAttr = 0x2E, kBarAttr = 0x4F, kHeadAttr = 0x2F;
constexpr uint8_t kEnter = 13, kEscape = 27, kBackspace = 8;

struct Browser {
  hp48::DirectoryList List;
  std::vector<bool> Marked;
  int Current = 0;  // the highlighted variable
  int Top = 0;      // the first one shown
  bool Cut = false;
};

bool IsNumber(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789.") == std::string::npos; }

// A calculator's variable line has a size and a checksum in digits.
bool CalculatorListing(const std::string& text, const hp48::DirectoryList& list) {
  for (const hp48::Variable& v : list.Variables)
    if (!IsNumber(v.Size) || !IsNumber(v.Checksum)) return false;
  return !list.Variables.empty() || !list.Path.empty() || text.find_first_not_of("\r\n ") == std::string::npos;
}

// The calculator's error, the first line of a reply that begins with it.
std::string ErrorOf(const std::string& reply) {
  if (reply.rfind("Error:", 0) != 0) return {};
  return reply.substr(0, reply.find_first_of("\r\n"));
}

int Rows() {
  const console::TextState& t = console::Text();
  return std::max(1, t.Bottom - t.Top + 1 - 2);
}
int Width() {
  const console::TextState& t = console::Text();
  return t.Right - t.Left + 1;
}

// A line on the last row of the work area, then a key.
void Tell(const std::string& cp437) {
  SelectWindow(kWorkSlot, 0);
  console::GotoXY(1, Rows() + 2);
  console::SetAttr(kHeadAttr);
  console::Write(cp437.substr(0, static_cast<size_t>(Width() - 1)));
  console::ClrEol();
  console::SetAttr(kTextAttr);
  console::ReadKey();
}

// A command line for the calculator; false when the exchange failed (its
// lines stay until a key). The calculator's refusal is told, and counts as
// done.
bool Command(const std::string& line, std::string* reply = nullptr) {
  std::string text;
  if (!KermitRemoteCommand(line, text)) {
    KeepMessagesUntilAKey();
    return false;
  }
  if (std::string e = ErrorOf(text); !e.empty()) Tell(hp48::CalculatorToCp437(e));
  if (reply != nullptr) *reply = text;
  return true;
}

// The directory again. The SX's reply lacks the path: its PATH, taken off
// the stack again.
enum class Load { Listed, Text, Failed };
Load Read(Browser& b, std::string& text) {
  ClearWorkArea();
  TransferState.LastTransferOk = KermitRemoteDirectory(text, &b.Cut);
  if (!TransferState.LastTransferOk) {
    KeepMessagesUntilAKey();
    return Load::Failed;
  }
  b.List = hp48::ParseDirectoryList(text);
  if (!CalculatorListing(text, b.List)) return Load::Text;
  if (b.List.Path.empty()) {
    std::string stack;
    if (!Command("PATH", &stack)) return Load::Failed;
    b.List.Path = hp48::StackLevel1(stack);
    if (!Command("DROP")) return Load::Failed;
  }
  b.Marked.assign(b.List.Variables.size(), false);
  b.Current = std::min(b.Current, std::max(0, static_cast<int>(b.List.Variables.size()) - 1));
  b.Top = std::min(b.Top, b.Current);
  return Load::Listed;
}

std::string Padded(std::string s, size_t n, bool right = false) {
  if (s.size() >= n) return s;
  return right ? std::string(n - s.size(), ' ') + s : s + std::string(n - s.size(), ' ');
}

// One row: a mark, the name whole (the columns after it move right when
// it is long), size, type, checksum.
std::string RowText(const Browser& b, int i) {
  const hp48::Variable& v = b.List.Variables[static_cast<size_t>(i)];
  std::string row = b.Marked[static_cast<size_t>(i)] ? "\xFE" : " ";
  row += Padded(hp48::CalculatorToCp437(v.Name), 12) + " " + Padded(v.Size, 8, true) + " " + Padded(v.Type, 12) + " " +
         Padded(v.Checksum, 6, true);
  return Padded(row, static_cast<size_t>(Width()));
}

void Draw(Browser& b) {
  SelectWindow(kWorkSlot, 0);
  console::SetAttr(kTextAttr);
  console::ClrScr();
  const int rows = Rows(), count = static_cast<int>(b.List.Variables.size());
  if (b.Current < b.Top) b.Top = b.Current;
  if (b.Current >= b.Top + rows) b.Top = b.Current - rows + 1;
  std::string head = hp48::CalculatorToCp437(b.List.Path);
  if (!b.List.Free.empty()) head += "  " + b.List.Free + base::Cp(" octets libres");
  WriteAt(1, 1, head.substr(0, static_cast<size_t>(Width())), kHeadAttr);
  for (int r = 0; r < rows && b.Top + r < count; ++r) {
    const int i = b.Top + r;
    WriteAt(1, static_cast<uint8_t>(r + 2), RowText(b, i).substr(0, static_cast<size_t>(Width())),
            i == b.Current ? kBarAttr : kTextAttr);
  }
  if (count == 0) WriteAt(1, 2, base::Cp(" (vide)"), kTextAttr);
  std::string keys = base::Cp("◄┘ entre/marque  ← monte  Pg↓ reçoit  Suppr  ESC");
  if (b.Cut) keys = base::Cp("Réponse coupée : 64 Ko gardés  ") + keys;
  WriteAt(1, static_cast<uint8_t>(rows + 2), keys.substr(0, static_cast<size_t>(Width())), kTextAttr);
}

// PgDn: the marked variables, or the highlighted one, into the current
// folder, one GET each, their lines kept until a key.
void Fetch(const Browser& b) {
  ClearWorkArea();
  bool any = std::find(b.Marked.begin(), b.Marked.end(), true) != b.Marked.end();
  bool ok = true;
  for (size_t i = 0; i < b.List.Variables.size(); ++i)
    if (any ? b.Marked[i] : static_cast<int>(i) == b.Current) ok = KermitGetFiles(b.List.Variables[i].Name) && ok;
  TransferState.LastTransferOk = ok;
  KeepMessagesUntilAKey();
}

// Del: after the question, O purges; N, Enter and Esc keep it.
bool AskPurge(const hp48::Variable& v) {
  SelectWindow(kWorkSlot, 0);
  console::GotoXY(1, Rows() + 2);
  console::SetAttr(kHeadAttr);
  console::Write(base::Cp("Supprimer ") + hp48::CalculatorToCp437(v.Name) + base::Cp(" (O/N) ? "));
  console::ClrEol();
  console::SetAttr(kTextAttr);
  return AnswerIsYes();
}

enum class Step { Stay, Reload, End };

Step OnKey(Browser& b) {
  const int count = static_cast<int>(b.List.Variables.size());
  uint8_t k = console::ReadKey();
  namespace key = console::key;
  if (k == kEscape) return Step::End;
  if (k == kBackspace) return Command("UPDIR") ? Step::Reload : Step::End;
  if (k == kEnter && count > 0) {
    const hp48::Variable& v = b.List.Variables[static_cast<size_t>(b.Current)];
    if (v.IsDirectory()) {
      b.Current = b.Top = 0;
      return Command(v.Name) ? Step::Reload : Step::End;
    }
    b.Marked[static_cast<size_t>(b.Current)] = !b.Marked[static_cast<size_t>(b.Current)];
    b.Current = std::min(b.Current + 1, count - 1);
    return Step::Stay;
  }
  if (k != 0) return Step::Stay;
  switch (console::ReadKey()) {
    case key::Up: b.Current = std::max(0, b.Current - 1); break;
    case key::Down: b.Current = std::min(std::max(0, count - 1), b.Current + 1); break;
    case key::PgUp: b.Current = std::max(0, b.Current - Rows()); break;
    case key::Home: b.Current = 0; break;
    case key::End: b.Current = std::max(0, count - 1); break;
    case key::PgDn:
      if (count > 0) Fetch(b);
      return Step::Stay;
    case key::Delete:
      if (count > 0 && AskPurge(b.List.Variables[static_cast<size_t>(b.Current)]))
        return Command("'" + b.List.Variables[static_cast<size_t>(b.Current)].Name + "' PURGE") ? Step::Reload
                                                                                                : Step::End;
      break;
    default: break;
  }
  return Step::Stay;
}

}  // namespace

bool RemoteDirectoryCommand() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  Browser b;
  std::string text;
  Load l = Read(b, text);
  if (l == Load::Text) {
    // A PC's server: its listing as it is.
    if (b.Cut) text += base::Cp("\r\n*** Réponse coupée : 64 Ko gardés ***\r\n");
    console::ClrScr();
    ShowTextPages(text);
  }
  while (l == Load::Listed) {
    Draw(b);
    Step s = OnKey(b);
    if (s == Step::End) break;
    if (s == Step::Reload) l = Read(b, text);
  }
  EndTransfer();
  return true;
}
