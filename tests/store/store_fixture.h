/*
 * Before each test the store's paths are pointed into the temporary drive and the shared
 * event_list gets a new head; tests then build records with event() and compare the list through
 * listing().
 */
#pragma once
// A temporary drive C: and an empty event list per test.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "platform/start_state.h"
#include "store/data_file.h"
#include "store/event_list.h"
#include "tests/support/event_builder.h"
#include "tests/support/temp_drive_test.h"

class StoreTest : public TempDriveTest {
 protected:
  void SetUp() override {
    TempDriveTest::SetUp();
    // A fatal assertion in the base SetUp only returns from that function, so without this check
    // the store would be set up with no drive ready.
    if (HasFatalFailure()) return;
    store::build_paths("C:\\velmor");
    store::event_list.create_head();
  }

  static store::EventRecord event(const char* text, std::int32_t remind, std::int16_t advance,
                           std::int16_t year = -1) {
    return make_event(text, remind, advance, year);
  }

  // The list as "text@date/advance" entries, in order.
  static std::vector<std::string> listing() {
    std::vector<std::string> out;
    // The head node holds no event, so the walk starts after it; an empty list gives an empty
    // vector.
    for (store::EventNode* node = store::event_list.list_head->next; node; node = node->next) {
      // The reference year is left out, so entries differing only in that look equal here.
      out.push_back(std::string(node->record.description) + "@" +
                    std::to_string(node->record.remind_date) + "/" +
                    std::to_string(node->record.advance_days));
    }
    return out;
  }
};
