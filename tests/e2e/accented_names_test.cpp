// Accented names typed on a UTF-8 terminal: the add screen takes every
// letter code page 437 holds and refuses the others, the list stores the
// code page byte, the search finds it, the screens show the letter back,
// and velmor-cal carries it out as UTF-8.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/data_file.h"
#include "tests/e2e/tmux_harness.h"
#include "tests/support/faketime.h"

using namespace store;

namespace {

using namespace std::chrono;
using e2e::DataFile;
using e2e::TmuxSession;

const std::string kVelmor = VELMOR_BUILD_DIR "/velmor";
const std::string kVelmorCal = VELMOR_BUILD_DIR "/velmor-cal";

TEST(AccentedNames, TypedStoredShownAndExported) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  TmuxSession t(options);
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 22 Events.")) << t.dump();
  e2e::add_through_form(t, {"3/15", "2", "", "Jörg Müller, Peña € £5 ß"}, [&](std::size_t field) {
    if (field == 3) EXPECT_TRUE(t.wait_for_text("Jörg Müller, Peña  £5 ß")) << t.dump();  // no €
  });
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("3.  View 23 Events.")) << t.dump();
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();

  DataFile file(t);
  const std::vector<EventRecord> stored = file.read();
  const EventRecord* added = e2e::find(stored, "J\x94rg");
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->description, "J\x94rg M\x81ller, Pe\xA4" "a  \x9C" "5 \xE1");

  // The same letters on the view screen, and out of velmor-cal as UTF-8.
  TmuxSession again(options);
  file.copy_to(again);
  again.start({kVelmor});
  ASSERT_TRUE(again.wait_for_text("3.  View 23 Events.")) << again.dump();
  again.send_text("v");
  ASSERT_TRUE(again.wait_for_text("VELMOR / View Event")) << again.dump();
  ASSERT_TRUE(again.wait_for_text("Enter all or part of an Event Description")) << again.dump();
  again.send_text("*Müller*");  // the search takes the letters too
  again.send_keys({"Enter"});
  ASSERT_TRUE(again.wait_for_row(4, " 1 of 1 ")) << again.dump();
  EXPECT_TRUE(again.wait_for_text("Jörg Müller, Peña  £5 ß")) << again.dump();
  again.send_keys({"Escape"});
  ASSERT_TRUE(again.wait_for_text("3.  View 23 Events.")) << again.dump();
  again.send_text("q");
  EXPECT_EQ(again.wait_for_exit(), 0) << again.dump();

  int status = -1;
  const std::string agenda = e2e::run_command(
      test_support::faked_command(t.home(), "2027-03-10 08:00:00", kVelmorCal, {"agenda", "--days", "7"}),
      &status);
  EXPECT_EQ(status, 0);
  EXPECT_NE(agenda.find("2027-03-15 Mon  in 5 days        Jörg Müller, Peña  £5 ß\n"),
            std::string::npos)
      << agenda;
}

// A UTF-8 terminal whose locale says nothing of UTF-8 (LANG=C): what is
// typed is still read as UTF-8, never as Latin-1 letters; what the code
// page lacks is refused.
TEST(AccentedNames, ReadAsUtf8WhateverTheLocaleSays) {
  TmuxSession::Options options;
  options.faketime = "2027-03-01 08:00:00";
  options.lang = "C";
  TmuxSession t(options);
  t.start({kVelmor});
  ASSERT_TRUE(t.wait_for_text("3.  View 22 Events.")) << t.dump();
  e2e::add_through_form(t, {"3/15", "2", "", "Müller € ß"});
  ASSERT_TRUE(t.wait_for_text("Total Events: 23")) << t.dump();
  t.send_keys({"Escape"});
  ASSERT_TRUE(t.wait_for_text("3.  View 23 Events.")) << t.dump();
  t.send_text("q");
  ASSERT_TRUE(t.wait_for_text("Store the Changes?")) << t.dump();
  t.send_text("o");
  EXPECT_EQ(t.wait_for_exit(), 0) << t.dump();

  DataFile file(t);
  const std::vector<EventRecord> stored = file.read();
  const EventRecord* added = e2e::find(stored, "M");
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->description, "M\x81ller  \xE1");
}

}  // namespace
