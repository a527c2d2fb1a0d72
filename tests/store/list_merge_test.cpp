// Two and three copies of the program on one list, each a process of its
// own, with their loads, changes and stores interleaved as a table of
// steps. Every interleaving ends with a fresh load that must hold every
// change a copy stored. New roads (a sync between a copy's load and its
// store, say) are new step kinds and new rows.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "calendar/day_number.h"
#include "calendar/settings.h"
#include "platform/terminal/memory_console.h"
#include "platform/terminal/terminal_session.h"
#include "remind/holidays.h"
#include "screen/console.h"
#include "store/event_identity.h"
#include "store/list_merge.h"
#include "store_fixture.h"

using namespace calendar;
using namespace store;
using namespace screen;
using namespace remind;

namespace {

// A step runs in one copy's process: empty when it went as planned, else
// what went wrong.
using Action = std::function<std::string()>;

struct Step {
  char copy;  // 'A', 'B', 'C'
  Action act;
  std::string what;
  bool ends_copy = false;  // the copy's process ends by a signal in it
};

// The descriptions of the list, sorted; "+holidays" stands for the fill's.
using Events = std::vector<std::string>;

Events descriptions() {
  Events out;
  for (EventNode* node = event_list.list_head->next; node; node = node->next) out.push_back(node->record.description);
  std::sort(out.begin(), out.end());
  return out;
}

std::string text_of(const Events& events) {
  std::string out;
  for (const std::string& event : events) out += "[" + event + "] ";
  return out;
}

// Dates by description, so that a change of text keeps an event's date.
std::int32_t date_of(const std::string& text) {
  std::int32_t date = 20000;
  for (char c : text) date = (date * 31 + static_cast<unsigned char>(c)) % 1000 + 20000;
  return date;
}

EventNode* before(const std::string& text) {
  for (EventNode* prev = event_list.list_head; prev->next; prev = prev->next)
    if (text == prev->next->record.description) return prev;
  return nullptr;
}

Step load(char copy) {
  return {copy, [] { return load_events().reason(); }, "load"};
}

Step add(char copy, std::string text) {
  return {copy, [text] {
            if (event_list.insert(make_event(text.c_str(), date_of(text), 3)) != 1) return std::string("not added");
            event_list.data_changed = 1;
            return std::string();
          },
          "add " + text};
}

Step remove(char copy, std::string text) {
  return {copy, [text] {
            EventNode* prev = before(text);
            if (!prev) return "no " + text;
            EventList::release(event_list.unlink_next(prev));
            event_list.data_changed = 1;
            return std::string();
          },
          "delete " + text};
}

// A new description in place, as the view's change does.
Step change(char copy, std::string text, std::string to) {
  return {copy, [text, to] {
            EventNode* prev = before(text);
            if (!prev) return "no " + text;
            std::strncpy(prev->next->record.description, to.c_str(), description_size - 1);
            event_list.data_changed = 1;
            return std::string();
          },
          "change " + text + " to " + to};
}

// A new date: the event is filed again.
Step move(char copy, std::string text, std::int32_t days) {
  return {copy, [text, days] {
            EventNode* prev = before(text);
            if (!prev) return "no " + text;
            EventRecord& record = prev->next->record;
            record.remind_date += days;
            record.notify_date += days;
            event_list.reposition(prev, 1);
            return std::string();
          },
          "move " + text};
}

Step fill(char copy) {
  return {copy, [] { fill_holidays(0); return std::string(); }, "holiday fill"};
}

Step store(char copy) {
  return {copy, [] {
            if (event_list.data_changed != 1) return std::string("nothing to store");
            const platform::Result m = save_events();
            if (!m) return m.reason();
            event_list.data_changed = 0;
            return std::string();
          },
          "store"};
}

// SIGTERM while the copy waits: the program's termination road stores and
// the process ends by the signal.
Step store_at_signal(char copy) {
  return {copy, [] {
            platform::terminal_session::set_termination_hook([](int) {
              if (event_list.data_changed == 1 && save_events().ok()) event_list.data_changed = 0;
            });
            ::raise(SIGTERM);
            platform::terminal_session::honour_termination();
            return std::string("not ended by the signal");
          },
          "store at SIGTERM", true};
}

// What a sync does between its load and its store: it numbers the events it
// has sent in their reserved field, brings in an event added on a phone and
// another event's new text from there.
Step sync_changes(char copy, std::string changed, std::string to) {
  return {copy, [changed, to] {
            std::uint16_t number = 1;
            for (EventNode* node = event_list.list_head->next; node; node = node->next)
              node->record.reserved = number++;
            EventNode* prev = before(changed);
            if (!prev) return "no " + changed;
            std::strncpy(prev->next->record.description, to.c_str(), description_size - 1);
            EventRecord phone = make_event("From the phone", date_of("From the phone"), 3);
            phone.reserved = number;
            if (event_list.insert(phone) != 1) return std::string("not added");
            event_list.data_changed = 1;
            return std::string();
          },
          "sync"};
}

// What an export does between its load and its store: it numbers every
// event that has no number.
Step export_numbers(char copy) {
  return {copy, [] {
            bool changed = false;
            if (!identity::number_list_events({}, changed)) return std::string("numbers ran out");
            return changed ? std::string() : std::string("nothing numbered");
          },
          "export numbering"};
}

// Every event of the data file but those named carries the sync's number.
Step numbered(char copy, std::filesystem::path file, Events unnumbered) {
  return {copy, [file, unnumbered] {
            std::ifstream in(file, std::ios::binary);
            std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size) {
              EventRecord r = decode_record(bytes.data() + at);
              bool plain = std::find(unnumbered.begin(), unnumbered.end(), r.description) != unnumbered.end();
              if ((r.reserved == 0) != plain) return std::string(r.description) + " lost its number";
            }
            return std::string();
          },
          "numbers kept"};
}

// What the copy holds in memory now.
Step holds(char copy, Events events) {
  return {copy, [events] {
            Events now = descriptions();
            return now == events ? std::string() : "holds " + text_of(now);
          },
          "holds " + text_of(events)};
}

// The descriptions a data file (or its backup) holds, sorted.
Events stored_in(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Events found;
  for (std::size_t at = 0; at + record_size <= bytes.size(); at += record_size)
    found.push_back(decode_record(bytes.data() + at).description);
  std::sort(found.begin(), found.end());
  return found;
}

// velmor.bak: the data file as it was before the last store.
Step backup_holds(char copy, std::filesystem::path backup, Events events) {
  return {copy, [backup, events] {
            Events found = stored_in(backup);
            return found == events ? std::string() : "backup holds " + text_of(found);
          },
          "backup holds " + text_of(events)};
}

// A copy: a process forked from the test, which runs the steps it is sent
// by their index and answers with the step's result.
class Copy {
 public:
  explicit Copy(const std::vector<Step>& steps) {
    int to_child[2], from_child[2];
    if (::pipe(to_child) != 0 || ::pipe(from_child) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(to_child[1]);
      ::close(from_child[0]);
      serve(steps, to_child[0], from_child[1]);
    }
    ::close(to_child[0]);
    ::close(from_child[1]);
    to_ = to_child[1];
    from_ = from_child[0];
  }

  ~Copy() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }

  // Empty, or what went wrong.
  std::string run(std::size_t index, const Step& step) {
    if (pid_ <= 0) return "no process";
    if (::write(to_, &index, sizeof index) != static_cast<ssize_t>(sizeof index)) return "copy gone";
    std::string answer;
    char buffer[256];
    for (ssize_t got; (got = ::read(from_, buffer, sizeof buffer)) > 0;) {
      answer.append(buffer, static_cast<std::size_t>(got));
      if (!answer.empty() && answer.back() == '\n') break;
    }
    if (step.ends_copy) {
      int status = 0;
      ::waitpid(pid_, &status, 0);
      pid_ = 0;
      if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) return "not ended by SIGTERM: " + answer;
      return {};
    }
    if (answer.empty() || answer.back() != '\n') return "copy ended";
    answer.pop_back();
    return answer;
  }

 private:
  [[noreturn]] static void serve(const std::vector<Step>& steps, int in, int out) {
    // A program started afresh: its own paths and nothing loaded yet. The
    // fill asks for the console even when it shows nothing.
    static platform::MemoryConsole backend;
    static Console console{backend};
    install_console(&console);
    platform::reset_drives();
    build_paths("C:\\velmor");
    event_list.clear();
    event_list.data_changed = 0;
    std::size_t index = 0;
    while (::read(in, &index, sizeof index) == static_cast<ssize_t>(sizeof index)) {
      std::string answer = index < steps.size() ? steps[index].act() : "no such step";
      answer += "\n";
      if (::write(out, answer.data(), answer.size()) < 0) break;
    }
    ::_exit(0);
  }

  pid_t pid_ = -1;
  int to_ = -1, from_ = -1;
};

struct Interleaving {
  const char* name;
  std::vector<Step> steps;
  Events expected;  // sorted by the test; "+holidays" for the fill's events
};

class ListMergeTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    set_today({2026, 25, 12});
  }

  void store_start(const Events& events) {
    event_list.clear();
    for (const std::string& text : events) event_list.insert(make_event(text.c_str(), date_of(text), 3));
    event_list.data_changed = 1;
    ASSERT_EQ(save_events().reason(), "");
    event_list.data_changed = 0;
  }

  Events holidays() {
    platform::MemoryConsole backend;
    Console console{backend};
    install_console(&console);
    event_list.clear();
    fill_holidays(0);
    Events out = descriptions();
    event_list.clear();
    install_console(nullptr);
    return out;
  }

  Events expand(Events events) {
    auto at = std::find(events.begin(), events.end(), "+holidays");
    if (at != events.end()) {
      events.erase(at);
      Events fill = holidays();
      events.insert(events.end(), fill.begin(), fill.end());
    }
    std::sort(events.begin(), events.end());
    return events;
  }

  void play(const Interleaving& row, const Events& start) {
    SCOPED_TRACE(row.name);
    std::filesystem::remove_all(host("bin"));
    build_paths("C:\\velmor");
    if (!start.empty()) store_start(start);
    std::map<char, std::unique_ptr<Copy>> copies;
    for (const Step& step : row.steps) {
      if (!copies.count(step.copy)) copies[step.copy] = std::make_unique<Copy>(row.steps);
    }
    for (std::size_t i = 0; i < row.steps.size(); ++i) {
      const Step& step = row.steps[i];
      std::string failure = copies[step.copy]->run(i, step);
      ASSERT_EQ(failure, "") << "step " << i + 1 << ", " << step.copy << ": " << step.what;
    }
    copies.clear();
    const Events expected = expand(row.expected);
    build_paths("C:\\velmor");
    ASSERT_EQ(load_events().reason(), "");
    EXPECT_EQ(text_of(descriptions()), text_of(expected));
  }
};

const Events kStart = {"Old one", "Old two", "Old three"};

TEST_F(ListMergeTest, TwoCopiesKeepEveryStoredChange) {
  const std::vector<Interleaving> rows = {
      {"add/add",
       {load('A'), load('B'), add('A', "Alpha"), store('A'), add('B', "Bravo"), store('B'),
        holds('B', {"Alpha", "Bravo", "Old one", "Old three", "Old two"}),
        backup_holds('B', host("bin/velmor.bak"), {"Alpha", "Old one", "Old three", "Old two"})},
       {"Old one", "Old two", "Old three", "Alpha", "Bravo"}},
      {"add/add, then the first stores again",
       {load('A'), load('B'), add('A', "Alpha"), store('A'), add('B', "Bravo"), store('B'),
        add('A', "Charlie"), store('A')},
       {"Old one", "Old two", "Old three", "Alpha", "Bravo", "Charlie"}},
      {"delete/change of two events",
       {load('A'), load('B'), remove('A', "Old one"), store('A'), change('B', "Old two", "Two changed"),
        store('B')},
       {"Old three", "Two changed"}},
      {"delete/change of one event: the changed version stays",
       {load('A'), load('B'), remove('A', "Old one"), store('A'), change('B', "Old one", "One changed"),
        store('B')},
       {"Old two", "Old three", "One changed"}},
      {"change/change of one event: both versions stay",
       {load('A'), load('B'), change('A', "Old one", "One by A"), store('A'),
        change('B', "Old one", "One by B"), store('B')},
       {"Old two", "Old three", "One by A", "One by B"}},
      {"delete/delete of one event",
       {load('A'), load('B'), remove('A', "Old two"), store('A'), remove('B', "Old two"),
        add('B', "Bravo"), store('B')},
       {"Old one", "Old three", "Bravo"}},
      {"a new date on one side, an addition on the other",
       {load('A'), load('B'), move('A', "Old two", 40), store('A'), add('B', "Bravo"), store('B')},
       {"Old one", "Old two", "Old three", "Bravo"}},
      {"a holiday fill on both",
       {load('A'), load('B'), fill('A'), add('A', "Alpha"), store('A'), fill('B'), store('B')},
       {"Old one", "Old two", "Old three", "Alpha", "+holidays"}},
      {"a store at a signal",
       {load('A'), load('B'), add('A', "Alpha"), store('A'), add('B', "Bravo"), store_at_signal('B')},
       {"Old one", "Old two", "Old three", "Alpha", "Bravo"}},
      {"an event one copy added and the other deleted stays deleted",
       {load('A'), add('A', "Alpha"), store('A'), load('B'), remove('B', "Alpha"), store('B'),
        add('A', "Echo"), store('A'), holds('A', {"Echo", "Old one", "Old three", "Old two"})},
       {"Old one", "Old two", "Old three", "Echo"}},
      {"undo reloads what the other copy stored",
       {load('A'), load('B'), add('A', "Alpha"), store('A'), add('B', "Bravo"), load('B'),
        holds('B', {"Alpha", "Old one", "Old three", "Old two"}), add('B', "Delta"), store('B')},
       {"Old one", "Old two", "Old three", "Alpha", "Delta"}},
  };
  for (const Interleaving& row : rows) play(row, kStart);
}

// A sync (velmor-cal sync from a timer) stores while a menu stands open:
// the menu's store keeps what the sync brought in and the numbers it gave,
// or the next sync would take the events for deleted in the list.
TEST_F(ListMergeTest, ASyncBetweenACopysLoadAndItsStoreKeepsWhatTheSyncBroughtIn) {
  const std::vector<Interleaving> rows = {
      {"an addition in the menu",
       {load('A'), load('S'), sync_changes('S', "Old one", "One from the phone"), store('S'), add('A', "Alpha"),
        store('A'), numbered('A', host("bin/velmor.dat"), {"Alpha"})},
       {"One from the phone", "Old two", "Old three", "From the phone", "Alpha"}},
      {"the same event changed in the menu and on the phone: both stay",
       {load('A'), load('S'), sync_changes('S', "Old two", "Two from the phone"), store('S'),
        change('A', "Old two", "Two in the menu"), store('A')},
       {"Old one", "Two from the phone", "Two in the menu", "Old three", "From the phone"}},
      {"an event the menu deleted stays deleted",
       {load('A'), load('S'), sync_changes('S', "Old one", "One from the phone"), store('S'),
        remove('A', "Old three"), store('A')},
       {"One from the phone", "Old two", "From the phone"}},
      {"an event the menu moved keeps the move, once",
       {load('A'), load('S'), sync_changes('S', "Old one", "One from the phone"), store('S'),
        move('A', "Old two", 40), store('A'), numbered('A', host("bin/velmor.dat"), {"Old two"})},
       {"One from the phone", "Old two", "Old three", "From the phone"}},
  };
  for (const Interleaving& row : rows) play(row, kStart);
}

// An export numbers the list and stores it while a menu stands open: the
// numbers stay whoever stores last, and they bring back no version of an
// event the menu changed or deleted meanwhile.
TEST_F(ListMergeTest, TheExportsNumbersStayAndBringBackNothingChangedMeanwhile) {
  const std::vector<Interleaving> rows = {
      {"the menu stores after the export",
       {load('A'), load('E'), export_numbers('E'), store('E'), add('A', "Alpha"), store('A'),
        numbered('A', host("bin/velmor.dat"), {"Alpha"})},
       {"Old one", "Old two", "Old three", "Alpha"}},
      {"the export stores after the menu changed an event",
       {load('A'), load('E'), change('A', "Old two", "Two in the menu"), store('A'), export_numbers('E'),
        store('E'), numbered('E', host("bin/velmor.dat"), {"Two in the menu"})},
       {"Old one", "Two in the menu", "Old three"}},
      {"the export stores after the menu deleted and moved events",
       {load('A'), load('E'), remove('A', "Old one"), move('A', "Old two", 40), store('A'),
        export_numbers('E'), store('E')},
       {"Old two", "Old three"}},
      {"two exports at once: the events keep one number each",
       {load('E'), load('F'), export_numbers('E'), store('E'), export_numbers('F'), store('F'),
        numbered('F', host("bin/velmor.dat"), {})},
       {"Old one", "Old two", "Old three"}},
  };
  for (const Interleaving& row : rows) play(row, kStart);
}

TEST_F(ListMergeTest, ThreeCopiesKeepEveryStoredChange) {
  const std::vector<Interleaving> rows = {
      {"a deletion, an addition and a change",
       {load('A'), load('B'), load('C'), add('A', "Alpha"), store('A'), remove('B', "Old one"),
        store('B'), change('C', "Old two", "Two changed"), add('C', "Charlie"), store('C')},
       {"Old three", "Two changed", "Alpha", "Charlie"}},
      {"one copy's deletion between two additions",
       {load('A'), load('B'), load('C'), remove('B', "Old one"), store('B'), add('A', "Alpha"),
        store('A'), add('C', "Charlie"), store('C')},
       {"Old two", "Old three", "Alpha", "Charlie"}},
      {"a holiday fill on all three, one at a signal",
       {load('A'), load('B'), load('C'), fill('A'), store('A'), fill('B'), add('B', "Bravo"),
        store_at_signal('B'), fill('C'), remove('C', "Old three"), store('C')},
       {"Old one", "Old two", "Bravo", "+holidays"}},
  };
  for (const Interleaving& row : rows) play(row, kStart);
}

// The first run of two copies: neither found a file, both fill and store.
TEST_F(ListMergeTest, CopiesStartedWithoutAFileKeepBothFirstStores) {
  play({"first runs",
        {load('A'), load('B'), fill('A'), store('A'), fill('B'), add('B', "Bravo"), store('B')},
        {"Bravo", "+holidays"}},
       {});
}

// A store that merges fails at each of its file-system calls in turn: the
// data file is the other copy's or the merged list, never less, and the
// store tried again gives the merged list.
TEST_F(ListMergeTest, MergingStoreFailingAtAnyCallLosesNothing) {
  const Events merged = {"Alpha", "Bravo", "Old one", "Old three", "Old two"};
  const Events theirs = {"Bravo", "Old one", "Old three", "Old two"};
  auto start = [&] {
    std::filesystem::remove_all(host("bin"));
    build_paths("C:\\velmor");
    store_start(kStart);
    ASSERT_EQ(load_events().reason(), "");
    // Another copy stores Bravo in place (same file, new content).
    std::vector<unsigned char> bytes;
    for (const char* text : {"Old one", "Old two", "Old three", "Bravo"}) {
      unsigned char one[record_size];
      encode_record(make_event(text, date_of(text), 3), one);
      bytes.insert(bytes.end(), one, one + record_size);
    }
    bytes.push_back('X');
    write_host("bin/velmor.dat", bytes);
    event_list.insert(make_event("Alpha", date_of("Alpha"), 3));
    event_list.data_changed = 1;
  };
  start();
  const long before = platform::file_system_calls();
  ASSERT_EQ(save_events().reason(), "");
  const long calls = platform::file_system_calls() - before;
  for (long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("failing call " + std::to_string(n));
    start();
    platform::arm_failure(n);
    const platform::Result message = save_events();
    platform::arm_failure(0);
    if (!message) {
      const Events now = stored_in(host("bin/velmor.dat"));
      EXPECT_TRUE(now == theirs || now == merged) << text_of(now);
      ASSERT_EQ(save_events().reason(), "") << "tried again";
    }
    build_paths("C:\\velmor");
    ASSERT_EQ(load_events().reason(), "");
    EXPECT_EQ(text_of(descriptions()), text_of(merged));
  }
}

}  // namespace
