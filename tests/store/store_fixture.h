#pragma once
// A temporary drive C: and an empty event list per test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_test_controls.h"
#include "platform/start_state.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"
#include "tests/support/temp_drive.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset_globals();
    ASSERT_TRUE(drive_.make("store"));
    home_ = drive_.folder();
    build_paths("C:\\velmor");
    create_list_head();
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

  static EventRecord event(const char* text, std::int32_t remind, std::int16_t advance,
                           std::int16_t year = -1) {
    return make_event(text, remind, advance, year);
  }

  // The list as "text@date/advance" entries, in order.
  static std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (EventNode* node = list_head->next; node; node = node->next) {
      out.push_back(std::string(node->record.description) + "@" +
                    std::to_string(node->record.remind_date) + "/" +
                    std::to_string(node->record.advance_days));
    }
    return out;
  }

  test_support::TempDrive drive_;
  std::string home_;  // the drive's folder: C: is home_/velmor
};
