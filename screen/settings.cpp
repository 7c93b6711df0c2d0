/*
 * Holds the shared settings record and the fixed list of start-folder file names.
 */
#include "screen/settings.h"

AppSettingsRecord AppSettings;

void ResetAppSettings() { AppSettings = AppSettingsRecord{}; }

std::span<const char* const> StartFolderFiles() {
  // Static, so the returned span outlives the call.
  static constexpr const char* kFiles[] = {"HP48.INI",    "RU_Zedov",     "RU_Zedov.$$$", "LISTE_HP.$$$",
                                           "HP_STAT.PRN", "HP_LISTE.PRN", "HP48.$$$"};
  return kFiles;
}
