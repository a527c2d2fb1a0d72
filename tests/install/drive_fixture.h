/*
 * Points the drive layer at a fresh directory before each test and deletes the directory
 * afterwards. The tests plant and inspect files straight through the file system, while the code
 * under test reaches the same files by DOS names such as C:\BIN. A derived fixture that overrides
 * SetUp or TearDown has to call the one here, and can use dir_ and host() only after that SetUp.
 */
#pragma once
// A temporary drive C: (XDG_DATA_HOME) for each test, and the host files
// on it. Base lets a fixture of its own (the memory console's) come first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_files.h"
#include "platform/file_test_controls.h"

template <class Base = ::testing::Test>
class DriveTestT : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    // An array, because mkdtemp writes the chosen name into it.
    char pattern[] = "/tmp/velmor-install-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    setenv("XDG_DATA_HOME", dir_.c_str(), 1);
    platform::reset_drives();
    platform::arm_failure(0);
    std::filesystem::create_directories(host("BIN"));
  }
  void TearDown() override {
    platform::arm_failure(0);
    std::error_code ignored;
    // With the error code a failed deletion does not throw, so the rest still runs.
    std::filesystem::remove_all(dir_, ignored);
    platform::reset_drives();
    Base::TearDown();
  }

  std::filesystem::path host(const std::string& relative) const {
    return std::filesystem::path(dir_) / "velmor" / relative;
  }
  bool exists(const std::string& relative) const { return std::filesystem::exists(host(relative)); }
  static void write_path(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  void write(const std::string& relative, const std::string& text) const { write_path(host(relative), text); }
  static std::string read_path(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  std::string read(const std::string& relative) const { return read_path(host(relative)); }

  std::string dir_;
};

using DriveTest = DriveTestT<>;
