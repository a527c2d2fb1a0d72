// Pastes in a real terminal: velmor asks for bracketed paste while it runs
// and switches it off when it ends; a paste is text for the field being
// edited, its line ends no Enter, and at a menu or a question it is nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"

using namespace store;

namespace {

using e2e::DataFile;
using e2e::TmuxSession;
using e2e::on_date;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";

bool shows(const std::vector<std::string>& rows, const std::string& text) {
  for (const std::string& row : rows)
    if (row.find(text) != std::string::npos) return true;
  return false;
}

// Four answers and a yes in one paste fill the date field and nothing else.
TEST(Paste, IntoTheDateFieldIsTextNotFourAnswers) {
  TmuxSession t(on_date());
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 22 Events.")) << t.dump();
  EXPECT_TRUE(t.paste_mode_on());
  t.send_text("a");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.paste("3/3\n\n\nPasted\ny\n");
  ASSERT_TRUE(t.wait_for_text("3/3Pastedy")) << t.dump();
  const std::vector<std::string> rows = t.lines();
  EXPECT_TRUE(shows(rows, "Enter date as")) << t.dump();
  EXPECT_FALSE(shows(rows, "Save This Record")) << t.dump();
  // Only a typed Enter ends the field: the text is no date.
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Invalid Date")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("3.  View 22 Events.")) << t.dump();
  t.send_text("q");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  e2e::expect_terminal_restored(t);
}

// At the menu a pasted "q" quits nothing; at the save question a pasted "n"
// answers nothing; in a field the paste is typed.
TEST(Paste, AtTheMenuAndTheQuestionDoesNothing) {
  TmuxSession t(on_date());
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 22 Events.")) << t.dump();
  t.paste("q");
  t.send_text("a");
  ASSERT_TRUE(t.wait_for_text("Enter date as")) << t.dump();
  t.paste("3/15");
  ASSERT_TRUE(t.wait_for_text("3/15")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter number of days")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter a reference year")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Enter a Description")) << t.dump();
  t.paste("Pasted\tparty\r\n");
  ASSERT_TRUE(t.wait_for_text("Pastedparty")) << t.dump();
  t.send_keys({"Enter"});
  ASSERT_TRUE(t.wait_for_text("Save This Record  [Y,n]")) << t.dump();
  t.paste("n");
  t.send_text("y");
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("3.  View 23 Events.")) << t.dump();
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();
  e2e::expect_terminal_restored(t);

  DataFile file(t);
  const std::vector<EventRecord> stored = file.read();
  const EventRecord* added = e2e::find(stored, "Pastedparty");
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->description, "Pastedparty");
}

}  // namespace
