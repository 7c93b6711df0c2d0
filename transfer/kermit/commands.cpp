/*
 * Ends the server through the configured protocol, and shows text page by page in the current
 * window. The pager first cuts the whole text into rows no wider than the window, then draws one
 * page per key.
 */
#include "transfer/kermit/commands.h"

#include <algorithm>
#include <vector>

#include "base/cp437.h"
#include "console/console.h"
#include "screen/command_key.h"
#include "screen/window.h"
#include "transfer/protocols.h"
#include "transfer/session.h"
#include "transfer/work_area.h"

namespace {

constexpr uint8_t kTextAttr = 0x2E;

// The text cut into rows of at most width characters: a line end (CR LF,
// LF or CR) starts a new row, a last line end adds no empty row.
std::vector<std::string> TextRows(const std::string& text, size_t width) {
  std::vector<std::string> rows;
  std::string row;
  // Tells an empty line from the end of the text: "a\n" gives one row, "a\n\n" gives two.
  bool open = false;  // a row has begun since the last line end
  for (size_t i = 0; i < text.size(); ++i) {
    auto ch = static_cast<uint8_t>(text[i]);
    if (ch == '\r' || ch == '\n') {
      rows.push_back(row);
      row.clear();
      open = false;
      if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      continue;
    }
    // The cut waits for the next character, so a line of exactly width characters followed by a
    // line end does not leave an empty row behind it.
    if (row.size() == width) {
      rows.push_back(row);
      row.clear();
    }
    row += static_cast<char>(ch == '\t' ? ' ' : ch < 32 || ch == 127 ? '.' : ch);
    open = true;
  }
  if (open) rows.push_back(row);
  return rows;
}

}  // namespace

// A protocol without server commands has a null RemoteDirectory in its table row.
bool KermitMode() { return InfoOf(TransferSettingsOf(AppSettings).Protocol).RemoteDirectory != nullptr; }

bool FinishServerCommand() {
  ClearWorkArea();
  if (!BeginTransfer()) return false;
  TransferState.LastTransferOk = TransferState.Protocol->Finish();
  EndTransfer();
  KeepMessagesUntilAKey();
  return true;
}

void ShowTextPages(const std::string& text) {
  const console::TextState& t = console::Text();
  const int width = t.Right - t.Left + 1;
  const int height = t.Bottom - t.Top + 1;
  // The bottom row is kept for the prompt. At least one row per page is needed, or first would
  // never advance.
  const size_t perPage = static_cast<size_t>(std::max(1, height - 1));
  const std::vector<std::string> rows = TextRows(text, static_cast<size_t>(width));
  for (size_t first = 0;; first += perPage) {
    console::ClrScr();
    for (size_t i = 0; i < perPage && first + i < rows.size(); ++i)
      WriteAt(1, static_cast<uint8_t>(i + 1), rows[first + i], kTextAttr);
    // With 24 rows per page, 48 rows end on the second page, with no blank third one; empty text
    // still gets one page and its prompt.
    const bool last = first + perPage >= rows.size();
    WriteAt(1, static_cast<uint8_t>(height),
            base::Cp(last ? " Une touche pour continuer ..." : " Une touche : page suivante, ESC : fin"), kTextAttr);
    if (ReadCommandKey() == command::Quit || last) break;
  }
}
