#include "shell/settings_file.h"

#include <array>
#include <optional>

#include "dos/dos.h"
#include "console/console.h"
#include "base/cp437.h"
#include "base/exit.h"
#include "screen/error_panel.h"
#include "screen/settings.h"
#include "screen/text.h"
#include "screen/window.h"
#include "serial/names.h"
#include "transfer/protocols.h"

namespace {

constexpr size_t kKeywordLength = 9;
constexpr size_t kMaxLine = 255;
constexpr size_t kMaxFolder = 79;
constexpr int kSettingLines = 6;
constexpr uint8_t kDefaultLines = 25;

const std::array<const char*, kSettingLines> kKeywords = {"SET PATH ", "SET PORT ", "SET BAUD ",
                                                          "SET MODE ", "SET SIZE ", "SET LINE "};

// The character at a 1-based position of a line; a position past the end
// reads as a blank, so a short line gives a value that no setting has.
char CharAt(const std::string& line, size_t pos) { return pos <= line.size() ? line[pos - 1] : ' '; }

// Characters from a 1-based position on, at most count of them.
std::string From(const std::string& line, size_t pos, size_t count = std::string::npos) {
  return pos <= line.size() ? line.substr(pos - 1, count) : std::string();
}

}  // namespace

uint8_t ScreenLinesOf(char tens, char units) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (!digit(tens) || !digit(units)) return kDefaultLines;
  int lines = (tens - '0') * 10 + (units - '0');
  return lines >= 25 && lines <= 50 ? static_cast<uint8_t>(lines) : kDefaultLines;
}

namespace {

// "SET PORT /dev/ttyUSB0" names COM1's device; "SET PORT COM2" a port by
// its 13th character.
void StorePort(const std::string& line) {
  if (CharAt(line, 10) == '/') {
    AppSettings.Port = "COM1~";
    AppSettings.PortPath = From(line, 10);
  } else {
    AppSettings.Port = std::string("COM") + CharAt(line, 13) + "~";
    AppSettings.PortPath.clear();
  }
  NamePortDevice(1, AppSettings.PortPath, DeviceSource::Settings);
}

// Stores the value of setting line k (1 to 6); the keyword is already checked.
void StoreValue(int k, const std::string& line) {
  switch (k) {
    case 1: AppSettings.CurrentFolder = Cut(From(line, 10), kMaxFolder); break;
    case 2: StorePort(line); break;
    case 3: AppSettings.Speed = From(line, 10, 4) + "~"; break;
    case 4: AppSettings.Protocol = MarkedProtocolOf(CharAt(line, 10)); break;
    case 5: AppSettings.Use1KBlocks = From(line, 10, 3) == "128" ? 0 : 1; break;
    case 6:
      AppSettings.ScreenLines = ScreenLinesOf(CharAt(line, 10), CharAt(line, 11));
      // The mode follows at once: 25 lines, or the 8x8 font for any other count.
      console::SetTextMode(AppSettings.ScreenLines);
      break;
    default: break;
  }
}

// What standard error says after a fatal settings code, the screen gone:
// the file the program looked at, as the host names it.
std::string SettingsFileShown() {
  std::string dosPath = StartFolderFile("HP48.INI");
  std::optional<std::string> host = dos::HostPath(dosPath);
  return host ? *host : base::ToUtf8(dosPath);
}

const char* const kHelpHint = "  vorlane --help donne les six lignes du fichier, avec un exemple\n";

std::string MissingFileWhy() {
  return "  cherché ici : " + SettingsFileShown() + " (HP48.INI est lu dans le dossier courant au démarrage)\n" +
         kHelpHint;
}

std::string WrongLineWhy(int k) {
  std::string keyword = kKeywords[k - 1];
  keyword.pop_back();
  return "  fichier : " + SettingsFileShown() + "\n  la ligne " + std::to_string(k) + " doit commencer par « " +
         keyword + " » (en capitales, suivi d'un blanc)\n" + kHelpHint;
}

void ReadSettingsFile() {
  dos::TextFile file;
  if (dos::OpenText(file, StartFolderFile("HP48.INI")) != dos::Ok)
    ShowError(ErrorCode::NoSettingsFile, MissingFileWhy());
  for (int k = 1; k <= kSettingLines; ++k) {
    std::string line;
    int error = 0;
    // A read error counts as the line missing: its keyword fails.
    if (!dos::ReadLine(file, line, kMaxLine, error)) line.clear();
    if (line.compare(0, kKeywordLength, kKeywords[k - 1]) != 0 || line.size() < kKeywordLength) {
      dos::CloseText(file);
      ShowError(SettingsLineError(k), WrongLineWhy(k));
    }
    StoreValue(k, line);
  }
  dos::CloseText(file);
}

}  // namespace

std::string StartFolderFile(const std::string& name) { return AppSettings.StartFolder + "\\" + name; }

void LoadSettings() {
  ShowCursor();
  std::string start = dos::CurrentFolder();
  AppSettings.StartFolder = start.size() <= 3 ? start.substr(0, 2) : Cut(start, kMaxFolder);
  AppSettings.CurrentFolder.clear();

  ReadSettingsFile();
  if (dos::ChangeFolder(AppSettings.CurrentFolder) != dos::Ok)
    ShowError(ErrorCode::BadStartFolder,
              "  le dossier de SET PATH n'existe pas ou ne peut être lu : " + base::ToUtf8(AppSettings.CurrentFolder) +
                  "\n  fichier : " + SettingsFileShown() + "\n");
  AppSettings.ConfiguredFolder = AppSettings.CurrentFolder;
}

// The new file is written whole beside the old one and only then renamed
// over it (dos::BeginReplace): a disk that fills up in the middle leaves the
// old HP48.INI, which the next start still reads, instead of a cut one. An
// HP48.INI that is a link stays a link, the file it leads to keeps its
// permissions, and no file of the user's is written in passing; one that
// cannot be rewritten in place (read-only) is not replaced either.
bool SaveSettings(uint8_t lines) {
  dos::Replacement file;
  if (dos::BeginReplace(file, StartFolderFile("HP48.INI")) != dos::Ok) {
    ShowError(ErrorCode::DiskFull);
    return false;
  }
  std::string text;
  auto add = [&](const std::string& line) { text += line + "\r\n"; };
  add("SET PATH " + AppSettings.ConfiguredFolder);
  // A device path stays as written while COM1 is the port.
  add("SET PORT " + (AppSettings.Port == "COM1~" && !AppSettings.PortPath.empty() ? AppSettings.PortPath
                                                                                  : AppSettings.Port.substr(0, 4)));
  add("SET BAUD " + AppSettings.Speed.substr(0, 4));
  add("SET MODE " + ProtocolWordOf(AppSettings.Protocol));
  add(AppSettings.Use1KBlocks == 1 ? "SET SIZE 1024" : "SET SIZE 128");
  if (lines == 25 || lines == 43 || lines == 50) add("SET LINE " + std::to_string(lines));
  // A write that fails in the middle is an error the program does not go
  // on after; the old file stays as it was.
  uint32_t done = 0;
  int error = dos::Write(file.F, text.data(), static_cast<uint32_t>(text.size()), done);
  if (error != dos::Ok) {
    dos::AbandonReplace(file);
    base::Fatal(error, "écriture de HP48.INI impossible");
  }
  error = dos::CommitReplace(file);
  if (error == dos::DiskFull || error == dos::WriteFault) base::Fatal(error, "écriture de HP48.INI impossible");
  if (error != dos::Ok) {
    ShowError(ErrorCode::DiskFull);
    return false;
  }
  return true;
}
