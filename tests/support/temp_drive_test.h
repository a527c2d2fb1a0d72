#pragma once
// A test on a temporary drive C: of its own, the program's state reset
// before and after it, and the host files on the drive as bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/start_state.h"
#include "tests/support/temp_drive.h"

class TempDriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset_globals();
    ASSERT_TRUE(drive_.make("drive"));
    home_ = drive_.folder();
  }
  void TearDown() override {
    platform::reset_globals();
    drive_.remove();
  }

  std::filesystem::path host(const std::string& relative) const { return drive_.host(relative); }
  void write_host(const std::string& relative, const std::vector<unsigned char>& bytes) {
    drive_.write_bytes(relative, bytes);
  }
  std::vector<unsigned char> read_host(const std::string& relative) const { return drive_.read_bytes(relative); }

  test_support::TempDrive drive_;
  std::string home_;  // the drive's folder: C: is home_/velmor
};
