#include "transfer/port_failure.h"

#include "base/cp437.h"
#include "console/console.h"
#include "serial/failure.h"

namespace {
// The work area is 51 columns inside its frame: a blank, then the text.
constexpr size_t kTextWidth = 49;
}  // namespace

void ShowPortFailure(uint8_t port) {
  const std::vector<std::string> lines = FailureLines(LastPortFailure(port), kTextWidth);
  if (lines.empty()) return;
  console::WriteLn();
  for (const std::string& line : lines) console::WriteLn(base::Cp(" " + line));
}
