#pragma once
// Real CalDAV servers for end-to-end tests of velmor-cal sync, each started
// by the test on 127.0.0.1 with a free port in a folder of its own:
// Radicale (with a user and password) and Xandikos (without). A second
// device is played by python3-caldav run with the system's Python; a
// forwarding proxy between velmor-cal and the server lets a test act just
// before a chosen request reaches the server (a race, a kill). Every wait
// has a deadline.
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "store/event_list.h"

namespace dav_e2e {

struct RunResult {
  int exit_code = -1;  // 128 + n after a signal; -1 when it never ended in time
  std::string out, err;
};

// The velmor-cal under test: the build's, or the one VELMOR_TEST_CAL names
// (an installed one).
std::string velmor_cal();

// Runs argv with extra environment variables and standard input text.
RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env = {},
              const std::string& input = "", int timeout_ms = 120000);

// A folder removed at the end of the test.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// A socket bound to 127.0.0.1 on a free port (port set), not yet listening.
int bound_socket(int& port);
int free_port();
bool wait_for_port(int port, int timeout_ms);

enum class ServerKind { kRadicale, kXandikos };

class DavTestServer {
 public:
  DavTestServer(ServerKind kind, const std::string& dir, bool tls = false);
  ~DavTestServer();

  bool start();  // on a free port; false when it never listened
  void kill();   // SIGKILL, as a crash would
  bool restart();  // the same folder and port
  ServerKind kind() const { return kind_; }
  int port() const { return port_; }
  // The server's root, and the calendar collection the tests use.
  std::string root_url() const;
  std::string calendar_url() const;
  std::string calendar_path() const;
  const std::string& user() const { return user_; }
  const std::string& password() const { return password_; }
  const std::string& certificate() const { return cert_; }
  // Requests the server has logged since it started the first time.
  int requests() const;
  std::vector<std::string> request_lines() const;
  bool needs_login() const { return kind_ == ServerKind::kRadicale; }

 private:
  bool launch();
  ServerKind kind_;
  std::string dir_, log_, cert_, key_;
  bool tls_;
  int port_ = 0;
  int pid_ = -1;
  std::string user_ = "ann", password_ = "correct horse";
};

// A second device on the same calendar.
class Phone {
 public:
  // On the collection the tests use, or on the calendar at calendar_url.
  explicit Phone(const DavTestServer& server, const std::string& calendar_url = {});
  void make_calendar();  // Radicale: the collection the tests use
  // Radicale: another calendar of the user's, ID its path in the home.
  void make_calendar(const std::string& name, const std::string& id);
  void drop_calendar();  // the whole collection, deleted
  void remake_calendar();  // deleted, and made again empty at its URL
  // An all-day event; extra lines go into the VEVENT as they are.
  void add(const std::string& summary, const std::string& yyyymmdd, const std::string& extra = "");
  void add_raw(const std::string& uid, const std::string& vevent_lines);
  void add_raw(const std::vector<std::pair<std::string, std::string>>& uid_and_lines);
  void move(const std::string& summary, const std::string& yyyymmdd);
  void rename(const std::string& summary, const std::string& to);
  void remove(const std::string& summary);
  void remove(const std::vector<std::string>& summaries);  // in one go
  void alarm(const std::string& summary, int days_before);  // its one alarm
  void repeat(const std::string& summary, const std::string& rrule);  // "": once
  // The items as the server has them, one after the other.
  std::string raw_data(const std::vector<std::string>& uids);
  // "YYYYMMDD summary" of every event, sorted.
  std::vector<std::string> events();
  // "summary: N" of every event, N the days before its start its alarm
  // rings ("-" without one), sorted.
  std::vector<std::string> alarms();
  int items();

 private:
  std::vector<std::string> lines(const std::string& command);
  std::string call(const std::vector<std::string>& args);
  const DavTestServer& server_;
  std::string calendar_url_;
  std::string script_;
};

// A forwarding proxy on 127.0.0.1: each request is passed to the server on
// its own connection. A hook may act before a request reaches the server
// or after the server answered it; returning false drops the client's
// connection unanswered.
class Proxy {
 public:
  // status is 0 before the request reaches the server.
  using Hook = std::function<bool(const std::string& method, const std::string& path, int status)>;
  explicit Proxy(int target_port);
  ~Proxy();
  int port() const { return port_; }
  void before_request(Hook hook);
  void after_answer(Hook hook);
  // May change the server's answer to a request before it is passed on.
  using Rewrite = std::function<void(const std::string& request, std::string& answer)>;
  void rewrite_answer(Rewrite rewrite);
  // The server's answers stop offering sync-collection, so that a client
  // falls back to ETags.
  std::atomic<bool> hide_sync_collection{false};
  int requests() const { return requests_; }
  // "METHOD status" of every request the server answered, in order.
  std::vector<std::string> answers();

 private:
  void serve();
  void handle(int client);
  Hook hook_of(const Hook& hook);
  std::mutex mutex_;
  Hook before_, after_;
  Rewrite rewrite_;
  std::vector<std::string> answers_;
  int target_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// The list in a HOME, written and read through the store.
class ListFile {
 public:
  explicit ListFile(const std::string& home);
  ~ListFile();
  void write(const std::vector<store::EventRecord>& events);
  std::vector<store::EventRecord> read();
  // "YYYYMMDD description" of every event, sorted.
  std::vector<std::string> texts();
  std::string bytes();
  // As a menu that loaded the list a while ago: adds to what it loaded
  // then, and stores (merging what others stored meanwhile).
  void add_to_loaded_and_store(const store::EventRecord& event);

 private:
  void select();
  std::string root_;
};

std::string yyyymmdd(calendar::DayNumber day);
calendar::DayNumber day_of(const std::string& yyyymmdd);

}  // namespace dav_e2e
