#pragma once
// A temporary drive C: for a test: a folder of its own in /tmp, named to
// the program through XDG_DATA_HOME (C: is <folder>/velmor) or, as a login
// would, through HOME alone (C: is <folder>/.local/share/velmor), and the
// host files on that drive. The folder goes with the object or remove().
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"

namespace test_support {

class TempDrive {
 public:
  enum class Found { by_data_home, by_home };

  TempDrive() = default;
  TempDrive(const TempDrive&) = delete;
  TempDrive& operator=(const TempDrive&) = delete;
  ~TempDrive() { remove(); }

  // Makes /tmp/velmor-<name>-XXXXXX and points the drives at it, with no
  // file call armed to fail; false when the folder could not be made.
  bool make(const std::string& name, Found found = Found::by_data_home) {
    remove();
    std::string pattern = "/tmp/velmor-" + name + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return false;
    folder_ = pattern;
    found_ = found;
    if (found == Found::by_home) {
      const char* home = std::getenv("HOME");
      old_home_ = home ? std::optional<std::string>(home) : std::nullopt;
      ::setenv("HOME", folder_.c_str(), 1);
      ::unsetenv("XDG_DATA_HOME");
    } else {
      ::setenv("XDG_DATA_HOME", folder_.c_str(), 1);
    }
    platform::reset_drives();
    platform::arm_failure(0);
    return true;
  }

  // Removes the folder (read-only files in it too: their folders stay
  // writable) and forgets the drives; HOME is put back when it was set.
  void remove() {
    if (folder_.empty()) return;
    platform::arm_failure(0);
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
    folder_.clear();
    if (found_ == Found::by_home) {
      if (old_home_)
        ::setenv("HOME", old_home_->c_str(), 1);
      else
        ::unsetenv("HOME");
    }
    platform::reset_drives();
  }

  // The test's folder, and the host path of a file on drive C:.
  const std::string& folder() const { return folder_; }
  std::filesystem::path root() const {
    std::filesystem::path base(folder_);
    return found_ == Found::by_home ? base / ".local" / "share" / "velmor" : base / "velmor";
  }
  std::filesystem::path host(const std::string& relative) const { return root() / relative; }
  bool exists(const std::string& relative) const { return std::filesystem::exists(host(relative)); }

  // Files as the test puts them there and reads them back, byte for byte.
  static void write_path(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string read_path(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void write(const std::string& relative, const std::string& text) const { write_path(host(relative), text); }
  std::string read(const std::string& relative) const { return read_path(host(relative)); }
  void write_bytes(const std::string& relative, const std::vector<unsigned char>& bytes) const {
    write(relative, std::string(bytes.begin(), bytes.end()));
  }
  std::vector<unsigned char> read_bytes(const std::string& relative) const {
    const std::string text = read(relative);
    return {text.begin(), text.end()};
  }

 private:
  std::string folder_;
  Found found_ = Found::by_data_home;
  std::optional<std::string> old_home_;
};

}  // namespace test_support
