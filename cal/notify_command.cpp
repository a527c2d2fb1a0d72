// velmor-cal notify: today's due events as desktop notifications, with the
// reminder's own actions on them, each event once a day.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "cal/commands.h"
#include "cal/count_option.h"
#include "cal/event_file.h"
#include "calendar/date_format.h"
#include "calendar/holiday_rules.h"
#include "calendar/settings.h"
#include "interop/agenda.h"
#include "platform/clock.h"
#include "platform/desktop_bus/desktop_notifications.h"
#include "platform/files/host_files.h"
#include "platform/printable_text.h"
#include "platform/process.h"
#include "store/data_file.h"
#include "store/due_rules.h"
#include "store/event_list.h"
#include "store/notified_today.h"
#include "platform/files/whole_files.h"

using namespace calendar;
using namespace store;

namespace cal {
namespace {

constexpr const char* kAppName = "VELMOR";
// More than this many due: this many, and one that counts the others.
constexpr std::size_t kShownAtMost = 5;

struct NotifyOptions {
  int wait_seconds = 900;
  bool print = false;
};

struct Shown {
  std::uint32_t id = 0;
  EventRecord record{};
  bool summary = false;  // the one that counts the others
  bool settled = false;  // acted on or closed
};

// The text may quote outside text: a description, $TERMINAL.
void warn(const std::string& text) { platform::print_message(stderr, "velmor-cal: " + text); }

// As the reminder screen words it: the long date, the distance, the age.
std::string body_of(const EventRecord& e) {
  char text[48];
  std::string body = long_date(e.remind_date, text, 1);
  distance_text(e, DistanceScreen::search, text, sizeof text, false);
  body += "\n";
  body += text;
  if (age_text(e, text, sizeof text)) {
    body += "\n";
    body += text;
  }
  return body;
}

// The reminder's actions; a holiday's date is its rule's, so only a year
// moves it.
std::vector<platform::NotificationAction> actions_of(const EventRecord& e) {
  std::vector<platform::NotificationAction> actions = {{"done", "Done"}};
  if (!is_holiday(e.description)) {
    actions.push_back({"week", "Next Week"});
    actions.push_back({"month", "Next Month"});
  }
  actions.push_back({"year", "Next Year"});
  actions.push_back({"open", "Open"});
  return actions;
}

// velmor beside this program, else the one on PATH.
std::string velmor_program(const char* argv0) {
  const std::string self = platform::program_host_path(argv0);
  const std::size_t slash = self.find_last_of('/');
  if (slash != std::string::npos) {
    const std::string beside = self.substr(0, slash + 1) + "velmor";
    if (platform::host_file_exists(beside.c_str())) return beside;
  }
  return "velmor";
}

void open_reminder(const char* argv0) {
  const char* terminal = std::getenv("TERMINAL");
  const std::string program = terminal && *terminal ? terminal : "x-terminal-emulator";
  // Under a timer nobody reads standard error: the exit code says it too.
  if (!platform::start_detached({program, "-e", velmor_program(argv0), "-s"}))
    throw CalError(exit_write, "can't start " + program + " for velmor -s");
}

// The move as the reminder makes it, on the list as it is stored now: a
// menu or another notification may have stored it since.
void move_event(const EventRecord& shown, const std::string& key, const char* argv0) {
  load_list(argv0);
  EventNode* prev = event_list.list_head;
  while (prev->next && !same_event(prev->next->record, shown)) prev = prev->next;
  if (!prev->next) {
    warn("the event was changed or deleted meanwhile; nothing moved");
    return;
  }
  EventRecord& e = prev->next->record;
  const DayNumber n = key == "week"    ? next_week(e.remind_date, today_day)
                      : key == "month" ? next_month(e.remind_date, today_day)
                                       : next_year(e.remind_date, e.description, today_day);
  if (n == 0) {
    warn("the new date would lie past 2069; nothing moved");
    return;
  }
  set_remind_date(e, n);
  event_list.data_changed = 1;
  event_list.reposition(prev, 1);
  store_list_keeping_stamp();
}

void act(Shown& shown, const std::string& key, const char* argv0) {
  if (key == "open") {
    open_reminder(argv0);
  } else if (!shown.summary && (key == "week" || key == "month" || key == "year")) {
    // A holiday offers no week or month; a key it was not offered is none.
    const auto offered = actions_of(shown.record);
    if (std::any_of(offered.begin(), offered.end(), [&](const auto& a) { return a.key == key; }))
      move_event(shown.record, key, argv0);
  }
  // "done", and a click on the notification itself: nothing changes, and
  // the note keeps it from showing again today.
}

void print_due(const std::vector<EventRecord>& events) {
  std::vector<interop::AgendaEntry> entries;
  for (const EventRecord& e : events)
    entries.push_back({e, e.remind_date - today_day, true, is_holiday(e.description)});
  if (const platform::Result written = platform::write_standard_output(interop::agenda_text(entries)); !written)
    throw CalError(exit_write, "can't write the events: " + written.reason());
}

std::vector<EventRecord> due_events() {
  std::vector<EventRecord> due;
  for (const EventRecord& e : event_list.snapshot())
    if (is_due(e)) due.push_back(e);
  return due;
}

// Shows what was taken; what could not be shown is given back, so that the
// next run shows it.
std::vector<Shown> show_all(platform::DesktopNotifications& bus,
                            const std::vector<EventRecord>& taken, bool with_actions) {
  std::vector<Shown> shown;
  std::string error;
  const std::size_t single = taken.size() > kShownAtMost ? kShownAtMost : taken.size();
  for (std::size_t i = 0; i < single; ++i) {
    const EventRecord& e = taken[i];
    const auto actions = with_actions ? actions_of(e) : std::vector<platform::NotificationAction>{};
    const std::uint32_t id = bus.show(kAppName, interop::shown_description(e), body_of(e), actions, error);
    if (id == 0) {
      forget_notified({taken.begin() + static_cast<std::ptrdiff_t>(i), taken.end()});
      throw CalError(exit_write, "the desktop's notifications can't be shown: " + error);
    }
    shown.push_back({id, e, false, false});
  }
  if (taken.size() > single) {
    const std::size_t others = taken.size() - single;
    const std::string title = std::to_string(others) + (others == 1 ? " more event" : " more events") +
                              " due today";
    const std::string body = "velmor -s shows them all.";
    const auto actions = with_actions ? std::vector<platform::NotificationAction>{{"open", "Open"}}
                                      : std::vector<platform::NotificationAction>{};
    const std::uint32_t id = bus.show(kAppName, title, body, actions, error);
    if (id == 0) {
      forget_notified({taken.begin() + static_cast<std::ptrdiff_t>(single), taken.end()});
      throw CalError(exit_write, "the desktop's notifications can't be shown: " + error);
    }
    shown.push_back({id, {}, true, false});
  }
  return shown;
}

// On the bus until each notification is acted on or closed, or the time is
// up. What is still up then stays: the server keeps it for a user who was
// away, and that reminder is worth more than its buttons, which do nothing
// once this run has ended.
// A move that cannot be stored is said and ends the run with exit code 1,
// after the other notifications had their answers.
bool wait_for_user(platform::DesktopNotifications& bus, std::vector<Shown>& shown, int seconds,
                   const char* argv0) {
  bool all_stored = true;
  const auto open = [&] {
    return std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return !s.settled; });
  };
  platform::NotificationEvent event;
  std::string error;
  const std::int64_t end = platform::monotonic_ms() + std::int64_t{seconds} * 1000;
  for (std::int64_t now = platform::monotonic_ms(); open() && now < end; now = platform::monotonic_ms()) {
    if (!bus.next_event(static_cast<int>(end - now), event, error)) {
      if (!error.empty()) throw CalError(exit_write, "the session bus went away: " + error);
      continue;
    }
    auto it = std::find_if(shown.begin(), shown.end(),
                           [&](const Shown& s) { return s.id == event.id && !s.settled; });
    if (it == shown.end()) continue;
    it->settled = true;
    if (event.kind == platform::NotificationEvent::Kind::action) {
      // A server may leave a resident notification up after its action.
      bus.close(it->id);
      try {
        act(*it, event.key, argv0);
      } catch (const CalError& e) {
        warn(e.what());
        all_stored = false;
      }
    }
  }
  return all_stored;
}

void run_notify(const NotifyOptions& options, CalRun& run) {
  set_today_from_clock();
  platform::DesktopNotifications bus;
  if (!options.print) {
    std::string error;
    if (!bus.connect(error))
      throw CalError(exit_write, "no desktop session bus (" + error +
                                     "); 'velmor-cal notify --print' writes the due events instead");
  }
  load_list(run.argv0);
  std::vector<EventRecord> taken;
  if (const platform::Result noted = take_unnotified(due_events(), taken); !noted)
    throw CalError(exit_write, noted.reason());
  if (options.print) {
    print_due(taken);
    return;
  }
  if (taken.empty()) return;
  std::vector<std::string> capabilities;
  std::string error;
  if (!bus.capabilities(capabilities, error)) {
    forget_notified(taken);
    throw CalError(exit_write, "no notification server on the session bus: " + error);
  }
  // With no time to wait nobody would hear a button.
  const bool with_actions = options.wait_seconds > 0 &&
      std::find(capabilities.begin(), capabilities.end(), "actions") != capabilities.end();
  std::vector<Shown> shown = show_all(bus, taken, with_actions);
  if (!wait_for_user(bus, shown, options.wait_seconds, run.argv0)) run.exit_code = exit_write;
}

}  // namespace

void add_notify_command(CLI::App& app, CalRun& run) {
  auto options = std::make_shared<NotifyOptions>();
  CLI::App* cmd = app.add_subcommand(
      "notify", "Show what is due today as desktop notifications, each event once a day");
  cmd->add_option("--wait", options->wait_seconds,
                  "Stay for the user's answers at most this long (default 900)")
      ->check(count_check("--wait", "seconds", 0, 86400))
      ->type_name("SECONDS");
  cmd->add_flag("--print", options->print,
                "Write the events as lines instead, on a machine without a desktop session");
  cmd->callback([options, &run] { run_notify(*options, run); });
}

}  // namespace cal
