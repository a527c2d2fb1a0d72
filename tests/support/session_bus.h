#pragma once
// A desktop session of the test's own: a private session bus
// (dbus-daemon) with a mock notification server (python3-dbusmock's
// notification_daemon) on it, asked and driven through
// notification_mock.py. Each is ended by its own process id.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/eventually.h"

extern char** environ;

namespace test_support {

// Runs argv (PATH searched) and gives its standard output; status gets
// the exit code, -1 when it did not end normally. quiet: its standard
// error goes nowhere.
inline std::string output_of(const std::vector<std::string>& argv, int* status = nullptr,
                             bool quiet = false) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (quiet) posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string text;
  char buffer[4096];
  for (ssize_t n; rc == 0 && (n = ::read(out[0], buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  int raw = 0;
  const bool ended = rc == 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw);
  if (status) *status = ended ? WEXITSTATUS(raw) : -1;
  return text;
}

class SessionBus {
 public:
  // capabilities as the server reports them, blank-separated.
  explicit SessionBus(const std::string& capabilities = "body actions") {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    char* daemon_args[] = {const_cast<char*>("dbus-daemon"), const_cast<char*>("--session"),
                           const_cast<char*>("--nofork"), const_cast<char*>("--print-address=1"),
                           nullptr};
    const int rc = posix_spawnp(&daemon_, "dbus-daemon", &actions, nullptr, daemon_args, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (rc != 0) {
      ::close(out[0]);
      throw std::runtime_error("can't start dbus-daemon");
    }
    // The address is its first line, written as soon as it listens.
    for (char c; ::read(out[0], &c, 1) == 1 && c != '\n';) address_ += c;
    ::close(out[0]);
    if (address_.empty()) throw std::runtime_error("dbus-daemon gave no address");

    const std::string parameters = "{\"capabilities\": \"" + capabilities + "\"}";
    const std::string bus_env = "DBUS_SESSION_BUS_ADDRESS=" + address_;
    std::vector<std::string> argv = {"env", bus_env, "/usr/bin/python3", "-m", "dbusmock",
                                     "--template", "notification_daemon", "--parameters", parameters};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const int mock_rc = posix_spawnp(&server_, "env", &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (mock_rc != 0) throw std::runtime_error("can't start the mock notification server");
    if (!eventually([this] {
          int status = -1;
          helper({"calls"}, &status, true);
          return status == 0;
        }))
      throw std::runtime_error("the mock notification server did not come up");
  }
  ~SessionBus() {
    for (pid_t pid : {server_, daemon_}) {
      if (pid <= 0) continue;
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  const std::string& address() const { return address_; }

  // Every call the server took, in order: {"method": ..., "args": [...]}.
  std::vector<nlohmann::json> calls() const {
    std::vector<nlohmann::json> out;
    const std::string text = helper({"calls"});
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(nlohmann::json::parse(text.substr(start, end - start)));
    return out;
  }
  // The arguments of each call of one method.
  std::vector<nlohmann::json> calls_of(const std::string& method) const {
    std::vector<nlohmann::json> out;
    for (const auto& call : calls())
      if (call["method"] == method) out.push_back(call["args"]);
    return out;
  }
  // The Notify calls, once at least n have come.
  std::vector<nlohmann::json> wait_for_notifications(std::size_t n) const {
    std::vector<nlohmann::json> got;
    eventually([&] { return (got = calls_of("Notify")).size() >= n; });
    return got;
  }

  void invoke_action(std::uint32_t id, const std::string& key) const {
    helper({"action", std::to_string(id), key});
  }
  // The same signal from a connection of its own, as any program on the
  // bus could send it.
  void spoof_action(std::uint32_t id, const std::string& key) const {
    helper({"spoof", std::to_string(id), key});
  }
  void close_notification(std::uint32_t id, std::uint32_t reason = 2) const {
    helper({"closed", std::to_string(id), std::to_string(reason)});
  }

 private:
  std::string helper(const std::vector<std::string>& words, int* status = nullptr,
                     bool quiet = false) const {
    std::vector<std::string> argv = {"env", "DBUS_SESSION_BUS_ADDRESS=" + address_, "/usr/bin/python3",
                                     VELMOR_SOURCE_DIR "/tests/support/notification_mock.py"};
    argv.insert(argv.end(), words.begin(), words.end());
    return output_of(argv, status, quiet);
  }

  pid_t daemon_ = -1, server_ = -1;
  std::string address_;
};

}  // namespace test_support
