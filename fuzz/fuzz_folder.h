// A private folder for one fuzzing run, mapped as drive D and made current,
// so that nothing a target does can write outside it.
#pragma once
#include <string>

// Creates the folder on first use (under TMPDIR, else /tmp); returns its
// host path.
const std::string& FuzzFolder();
// Makes D:\ current again (a target may have moved elsewhere).
void BackToFuzzFolder();
// Writes bytes into a file of the folder.
void WriteFuzzFile(const std::string& name, const uint8_t* data, size_t size);
