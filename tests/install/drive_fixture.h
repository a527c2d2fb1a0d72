#pragma once
// The installer's tests on a temporary drive C: with its BIN folder. Base
// lets a fixture of its own (the memory console's) come first.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_drive.h"

template <class Base = ::testing::Test>
class DriveTestT : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(drive_.make("install"));
    dir_ = drive_.folder();
    std::filesystem::create_directories(host("BIN"));
  }
  void TearDown() override {
    drive_.remove();
    Base::TearDown();
  }

  std::filesystem::path host(const std::string& relative) const { return drive_.host(relative); }
  bool exists(const std::string& relative) const { return drive_.exists(relative); }
  static void write_path(const std::filesystem::path& path, const std::string& text) {
    test_support::TempDrive::write_path(path, text);
  }
  void write(const std::string& relative, const std::string& text) const { drive_.write(relative, text); }
  static std::string read_path(const std::filesystem::path& path) {
    return test_support::TempDrive::read_path(path);
  }
  std::string read(const std::string& relative) const { return drive_.read(relative); }

  test_support::TempDrive drive_;
  std::string dir_;  // the drive's folder: C: is dir_/velmor
};

using DriveTest = DriveTestT<>;
