// The bytes of a file the project keeps under tests/fixtures.
#pragma once
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

inline std::string FixtureBytes(const std::string& relative) {
  std::ifstream f(std::filesystem::path(VORLANE_SOURCE_DIR) / "tests/fixtures" / relative, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
