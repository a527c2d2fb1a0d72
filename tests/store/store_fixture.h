/*
 * Gives each store test its own directory under /tmp and the helpers to work on it from two sides.
 * Tests plant and read raw bytes through the host paths, while the store works on the same files
 * through its DOS paths, and listings turn the list in memory into strings to compare. A derived
 * fixture runs this SetUp first, since it fills home_.
 */
#pragma once
// A temporary drive C: (XDG_DATA_HOME) and an empty event list per test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/file_test_controls.h"
#include "platform/start_state.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"

class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::reset_globals();
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/velmor-store-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    home_ = pattern;
    setenv("XDG_DATA_HOME", home_.c_str(), 1);
    platform::reset_drives();
    platform::arm_failure(0);
    build_paths("C:\\velmor");
    create_list_head();
  }

  void TearDown() override {
    platform::reset_globals();
    platform::arm_failure(0);
    std::filesystem::path root(home_);
    std::error_code ignored;
    // Read-only files stay removable: the directory is writable.
    std::filesystem::remove_all(root, ignored);
    platform::reset_drives();
  }

  // "bin/velmor.dat" gives home_/velmor/bin/velmor.dat; a leading "../" reaches beside velmor,
  // still inside home_.
  std::filesystem::path host(const std::string& relative) const {
    return std::filesystem::path(home_) / "velmor" / relative;
  }

  // Makes absent parent directories and replaces the content of an existing file.
  void write_host(const std::string& relative, const std::vector<unsigned char>& bytes) {
    std::filesystem::create_directories(host(relative).parent_path());
    std::ofstream out(host(relative), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // An absent file reads as empty, just like one of zero bytes.
  std::vector<unsigned char> read_host(const std::string& relative) const {
    std::ifstream in(host(relative), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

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

  std::string home_;
};
