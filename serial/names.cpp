/*
 * Decides which device path a COM port uses and reports which source won. Names from the command
 * line and the settings are stored under a mutex, while the environment and the USB folder are
 * read afresh at each lookup. The order of the tests in the lookup is the priority, so the order
 * in which names were stored has no effect.
 */
#include "serial/names.h"

#include <dirent.h>
#include <sys/stat.h>

#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "serial/serial.h"

namespace {

struct GivenNames {
  std::string Option, Settings;
};
std::mutex g_namesLock;
std::array<GivenNames, kPortCount + 1> g_names;

bool ValidPort(int port) { return port >= 1 && port <= kPortCount; }

}  // namespace

void NamePortDevice(int port, const std::string& device, DeviceSource source) {
  if (!ValidPort(port)) return;
  std::lock_guard lock(g_namesLock);
  // The two names are stored apart, so clearing the option with an empty device uncovers the
  // settings' name again. Other sources store nothing.
  if (source == DeviceSource::Option) g_names[port].Option = device;
  if (source == DeviceSource::Settings) g_names[port].Settings = device;
}

void ForgetPortNames() {
  std::lock_guard lock(g_namesLock);
  g_names = {};
}

std::string OnlyUsbAdapter(const std::string& folder) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(folder.c_str()), closedir);
  if (!dir) return {};
  std::string found;
  int count = 0;
  while (dirent* e = readdir(dir.get())) {
    std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    std::string path = folder + "/" + name;
    struct stat st {};
    // A link whose adapter was just pulled leads nowhere: not an adapter.
    if (stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode)) continue;
    found = path;
    ++count;
  }
  // With two adapters found holds whichever was listed last, an arbitrary choice, so none is
  // returned.
  return count == 1 ? found : std::string();
}

PortNaming PortNamingOf(int port, const std::string& usbFolder) {
  if (!ValidPort(port)) return {};
  {
    std::lock_guard lock(g_namesLock);
    if (!g_names[port].Option.empty()) return {g_names[port].Option, DeviceSource::Option};
  }
  std::string var = "VORLANE_COM" + std::to_string(port);
  const char* v = std::getenv(var.c_str());
  // A variable that is set but empty counts as unset.
  if (v && *v) return {v, DeviceSource::Environment};
  {
    std::lock_guard lock(g_namesLock);
    if (!g_names[port].Settings.empty()) return {g_names[port].Settings, DeviceSource::Settings};
  }
  if (port == 1) {
    std::string usb = OnlyUsbAdapter(usbFolder);
    if (!usb.empty()) return {usb, DeviceSource::UsbAdapter};
  }
  // Linux numbers these from 0: port 2 gives /dev/ttyS1.
  return {"/dev/ttyS" + std::to_string(port - 1), DeviceSource::Default};
}

std::string PortDevice(int port) { return PortNamingOf(port).Device; }

std::string SourceWords(int port, DeviceSource source) {
  const std::string n = std::to_string(port);
  switch (source) {
    case DeviceSource::Option: return "option --com" + n;
    case DeviceSource::Environment: return "variable VORLANE_COM" + n;
    case DeviceSource::Settings: return "SET PORT de HP48.INI";
    case DeviceSource::UsbAdapter: return "le seul adaptateur USB série branché";
    case DeviceSource::Default: break;
  }
  // Port 1 falls to its default after the adapter search found none or several, hence the longer
  // wording.
  return port == 1 ? "par défaut : aucun adaptateur USB série, ou plusieurs" : "par défaut";
}
