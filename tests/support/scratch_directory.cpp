// Scratch directories for tests.
#include "scratch_directory.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>
#include <system_error>

namespace {

// Makes uniquely named directories and removes them with their owning objects; one of the two
// classes also moves the process into its directory.
std::filesystem::path MakeTemporaryDirectory() {
  std::string pattern = (std::filesystem::temp_directory_path() / "cfgt-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern then holds the real path.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return pattern;
}

}  // namespace

ScratchDirectory::ScratchDirectory()
    : path_(MakeTemporaryDirectory()), previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path_);
}

ScratchDirectory::~ScratchDirectory() {
  std::error_code ignored;
  // Steps out before the removal; the error code keeps the destructor from throwing.
  std::filesystem::current_path(previous_, ignored);
  std::filesystem::remove_all(path_, ignored);
}

TemporaryDirectory::TemporaryDirectory() : path_(MakeTemporaryDirectory()) {}

TemporaryDirectory::~TemporaryDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}
