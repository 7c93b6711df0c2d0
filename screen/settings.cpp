#include "screen/settings.h"

AppSettingsRecord AppSettings;

void ResetAppSettings() { AppSettings = AppSettingsRecord{}; }
