/*
 * Turns requests to end the program into exceptions, and keeps the process-wide hook list and the
 * lock for whole writes, each behind its own mutex.
 */
#include "base/exit.h"

#include <mutex>
#include <utility>
#include <vector>

namespace base {
namespace {
std::vector<std::function<void()>>& Hooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}
std::recursive_mutex g_hookMutex;
// Recursive, so one thread may nest WholeWrite objects.
std::recursive_mutex g_wholeWrites;
}  // namespace

WholeWrite::WholeWrite() { g_wholeWrites.lock(); }
WholeWrite::~WholeWrite() { g_wholeWrites.unlock(); }

void HoldWholeWrites() {
  // Taken for good: the process ends while holding it.
  static thread_local bool held = false;
  if (held) return;
  g_wholeWrites.lock();
  held = true;
}

void EndProgram(int code, std::string message) { throw ProgramExit{code, std::move(message)}; }

void Fatal(int number, const std::string& meaning) { throw FatalError(number, meaning); }

void RegisterExitHook(std::function<void()> hook) {
  std::lock_guard lock(g_hookMutex);
  Hooks().push_back(std::move(hook));
}

void RunExitHooks() {
  std::lock_guard lock(g_hookMutex);
  auto& hooks = Hooks();
  // The list is kept, so another call runs every hook again. A hook must not register or clear
  // hooks: the recursive mutex would let it change the vector during this loop.
  for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) (*it)();
}

void ClearExitHooks() {
  std::lock_guard lock(g_hookMutex);
  Hooks().clear();
}

}  // namespace base
