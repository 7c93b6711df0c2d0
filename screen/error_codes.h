// The codes of the error panel (ShowError). Each has a fixed text of 22
// characters (ErrorText); codes 1 to 8 end the program.
#pragma once
#include <cstdint>

enum class ErrorCode : uint8_t {
  WriteProtected = 0,  // " Protection ECRITURE !": a file cannot be created or a record written back
  NoSettingsFile = 1,  // " HP48.INI inexistant !"
  SettingsLine2 = 2,   // " dans HP48.INI ligne 2" ... 7: line k of HP48.INI lacks its keyword (code k + 1)
  SettingsLine3 = 3,
  SettingsLine4 = 4,
  SettingsLine5 = 5,
  SettingsLine6 = 6,
  SettingsLine7 = 7,
  BadStartFolder = 8,  // " Répertoire incorrecte": SET PATH or the start folder cannot be made current
  PortNotOpen = 9,     // " PORT COM non ouvrable"
  NoSuchFolder = 10,   // " Répertoire inexistant": a folder cannot be entered
  DiskFull = 11,       // " Plus de  PLACE DISQUE"
  NoAccess = 12,       // " ACCES impossible ?   ": a record cannot be read, a file erased or renamed
  TimeOut = 13,        // " TIME OUT !           "
};
constexpr uint8_t kErrorCodeCount = 14;

// The code of setting line k (1 to 6) without its keyword.
constexpr ErrorCode SettingsLineError(int k) { return static_cast<ErrorCode>(k + 1); }
