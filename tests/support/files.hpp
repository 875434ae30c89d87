#pragma once

// Whole-file reads for tests that check what the code wrote.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

// Returns every byte of the file; a missing file gives "".
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

}  // namespace test_support
