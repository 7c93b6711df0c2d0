/*
 * Keeps the latest open result of a port and the wording of failures seen during the run, both
 * guarded by one mutex. Recording a result replaces the port's entry; a real failure is also
 * turned into French text and added to the exit list unless that text is already there. The same
 * two sentences, reason then remedy, serve the work area, where they are wrapped to a width, and
 * the exit report, where they stay unwrapped.
 */
#include "serial/failure.h"

#include <array>
#include <mutex>

#include "serial/serial.h"

namespace {

std::mutex g_failuresLock;
// Indexed by port number directly, so index 0 stays unused.
std::array<PortFailure, kPortCount + 1> g_last;
std::vector<std::string> g_forExit;  // each failure's text once, in order

size_t CharCount(const std::string& utf8) {
  size_t n = 0;
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped: "é" is two bytes (C3 A9) but
  // counts as one character.
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

// Words over lines of at most width characters; a word longer than a line
// (a long device path) has a line of its own.
void Wrap(const std::string& text, size_t width, std::vector<std::string>& out) {
  std::string line;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    // Two spaces in a row give an empty word; skipping it collapses them into one.
    if (word.empty()) continue;
    // The 1 is the joining space. With width 10, "un deux trois" first gathers "un deux" (7);
    // adding "trois" would make 13, so a new line starts.
    if (!line.empty() && CharCount(line) + 1 + CharCount(word) > width) {
      out.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out.push_back(line);
}

std::string Who(const LockHolder& h) {
  if (h.Pid == 0) return "un autre programme";
  return (h.Program.empty() ? std::string("le processus") : h.Program) + " (pid " + std::to_string(h.Pid) + ")";
}

// The reason, then what to do.
std::array<std::string, 2> Texts(const PortFailure& f) {
  const std::string com = "COM" + std::to_string(f.Port);
  const std::string naming = "vorlane --com" + std::to_string(f.Port) + " PÉRIPHÉRIQUE, ou SET PORT dans HP48.INI";
  switch (f.Fault) {
    case PortFault::None: break;
    case PortFault::Missing:
      return {com + " : " + f.Device + " n'existe pas.",
              "Branchez le câble (ou l'adaptateur USB), ou nommez le bon périphérique : " + naming + "."};
    case PortFault::Denied:
      // An empty Group means joining a group would not help, so the remedy is a udev rule first.
      if (f.Group.empty())
        return {com + " : accès refusé à " + f.Device + " (réservé à " +
                    (f.Owner.empty() ? "son propriétaire" : f.Owner) + ").",
                "Donnez-le au groupe dialout (règle udev GROUP=\"dialout\", MODE=\"0660\"), puis rejoignez ce groupe : "
                "sudo usermod -aG dialout $USER, et ouvrez une nouvelle session."};
      return {com + " : accès refusé à " + f.Device + " (groupe " + f.Group + ").",
              "Rejoignez le groupe " + f.Group + " : sudo usermod -aG " + f.Group +
                  " $USER, puis ouvrez une nouvelle session."};
    case PortFault::Busy:
      return {com + " : " + f.Device + " est occupé par " + Who(f.Holder) +
                  (f.LockFile.empty() ? "." : " (verrou " + f.LockFile + ")."),
              "Quittez ce programme (minicom, kermit...), puis recommencez."};
    case PortFault::NotSerial:
      return {com + " : " + f.Device + " n'est pas un port série.", "Nommez le bon périphérique : " + naming + "."};
    case PortFault::Refused:
      return {com + " : " + f.Device + " refuse les réglages (" + std::to_string(f.Baud) + " bauds, 8N1).",
              "Vérifiez que c'est bien un port série, et la vitesse de SET BAUD."};
  }
  return {};
}

}  // namespace

const PortFailure& LastPortFailure(int port) {
  static const PortFailure none;
  std::lock_guard lock(g_failuresLock);
  return port >= 1 && port <= kPortCount ? g_last[port] : none;
}

void RecordPortFailure(int port, const PortFailure& failure) {
  if (port < 1 || port > kPortCount) return;
  std::lock_guard lock(g_failuresLock);
  g_last[port] = failure;
  // Set before Texts runs, which builds the COM name from this field, so the caller's own Port
  // value does not matter.
  g_last[port].Port = port;
  // A success replaces the port's last failure but leaves earlier texts in the exit list.
  if (failure.Fault == PortFault::None) return;
  const auto texts = Texts(g_last[port]);
  std::string text = "vorlane : " + texts[0] + "\n  " + texts[1] + "\n";
  // Compares whole texts: a retry that fails the same way adds nothing, while another device,
  // holder or speed in the wording makes a new entry.
  for (const std::string& t : g_forExit)
    if (t == text) return;
  g_forExit.push_back(text);
}

std::vector<std::string> FailureLines(const PortFailure& failure, size_t width) {
  std::vector<std::string> out;
  if (failure.Fault == PortFault::None) return out;
  for (const std::string& t : Texts(failure)) Wrap(t, width, out);
  return out;
}

std::string FailuresForExit() {
  std::lock_guard lock(g_failuresLock);
  std::string out;
  for (const std::string& t : g_forExit) out += t;
  return out;
}

void ForgetPortFailures() {
  std::lock_guard lock(g_failuresLock);
  g_last = {};
  g_forExit.clear();
}
