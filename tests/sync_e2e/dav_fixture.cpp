/*
 * Gives end-to-end sync tests their surroundings: a real CalDAV server, a second client that
 * changes the calendar, a proxy that disturbs the traffic, and the event list on disk.
 * DavTestServer forks Radicale or Xandikos on a loopback port that start picks, so its URLs mean
 * nothing before that. Phone runs a Python script once per command against that server. Proxy
 * forwards requests one at a time on its own thread, and hooks set from the test may drop or
 * rewrite them. ListFile works through the process-wide event_list and XDG_DATA_HOME, so instances
 * share that state.
 */
#include "tests/sync_e2e/dav_fixture.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "calendar/day_number.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "store/data_file.h"
#include "tests/support/eventually.h"
#include "tests/support/stored_list.h"

using namespace calendar;
using namespace store;

extern char** environ;

namespace dav_e2e {
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Debian's own interpreter: another python3 on PATH may lack its modules.
constexpr const char* kPython = "/usr/bin/python3";

// A file that can't be opened reads as an empty string, so a log not yet written simply holds no
// lines.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void spit(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
}


}  // namespace

// A non-empty VELMOR_TEST_CAL wins over the path built in as VELMOR_CAL.
std::string velmor_cal() {
  const char* installed = std::getenv("VELMOR_TEST_CAL");
  return installed && *installed ? installed : VELMOR_CAL;
}

// Forks argv[0], which must be a full path since execv doesn't search PATH, and collects both
// output streams until they close or the time is up. After a timeout exit_code keeps the value
// RunResult starts with.
RunResult run(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
              const std::string& input, int timeout_ms) {
  RunResult result;
  int in_pipe[2], out_pipe[2], err_pipe[2];
  // The child's copies made by dup2 lose the close-on-exec flag and survive execv, while the
  // originals close. Otherwise the child would hold the write end of its own input and never see
  // it end.
  if (pipe2(in_pipe, O_CLOEXEC) || pipe2(out_pipe, O_CLOEXEC) || pipe2(err_pipe, O_CLOEXEC)) return result;
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    dup2(err_pipe[1], 2);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    // _exit rather than exit: the child must not run the test's exit handlers or flush its copied
    // buffers. 127 is what a shell reports for a command not found.
    _exit(127);
  }
  // A read reports the end only when no write end is left open, so the parent has to give up its
  // copies.
  close(in_pipe[0]);
  close(out_pipe[1]);
  close(err_pipe[1]);
  if (!input.empty()) {
    ssize_t ignored = write(in_pipe[1], input.data(), input.size());
    (void)ignored;
  }
  close(in_pipe[1]);
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
  pollfd fds[2] = {{out_pipe[0], POLLIN, 0}, {err_pipe[0], POLLIN, 0}};
  int open_fds = 2;
  while (open_fds > 0) {
    int left = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
    if (left <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, left) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      // A hang-up without data must be read too: the read returns 0 and closes the stream.
      // Skipping it would leave poll returning at once until the deadline. Closed streams have fd
      // -1, which poll ignores.
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buffer[8192];
      ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_fds;
      } else {
        (i == 0 ? result.out : result.err).append(buffer, static_cast<std::size_t>(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  // A death by signal is reported as shells do it: SIGABRT, 6, gives 134.
  if (Clock::now() < deadline) {
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.exit_code = 128 + WTERMSIG(status);
  }
  return result;
}

TempDir::TempDir() {
  std::string tmpl = (fs::temp_directory_path() / "velmor-sync-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp");
  path_ = tmpl;
}

// With an error_code remove_all reports instead of throwing, which a destructor must not do.
TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<std::uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// Port 0 lets the kernel choose a free port, and getsockname reads the choice back into port. The
// socket isn't listening yet, and the caller has to close it.
int bound_socket(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in a = loopback(0);
  bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// The port is free again on return, so another program may take it first; DavTestServer::start
// allows for that by trying anew.
int free_port() {
  int port = 0;
  close(bound_socket(port));
  return port;
}

// Success shows only that something accepts connections there, not which process; launch asks
// listens_on for that.
bool wait_for_port(int port, int timeout_ms) {
  return test_support::eventually(
      [port] {
        int fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port);
        bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(fd);
        return ok;
      },
      std::chrono::milliseconds(timeout_ms));
}

// Whether process pid holds the socket listening on 127.0.0.1:port.
bool listens_on(int pid, int port) {
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::set<std::string> inodes;
  std::istringstream table(slurp("/proc/net/tcp"));
  std::string line;
  std::getline(table, line);  // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    if (local == wanted && state == "0A") inodes.insert("socket:[" + inode + "]");  // 0A: LISTEN
  }
  std::error_code ec;
  // A process's open sockets show up as links named socket:[inode], which ties the table's entry
  // to pid. If the process has gone, the error code leaves the loop empty and the answer is false.
  for (const auto& fd : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
    std::error_code link_ec;
    if (inodes.count(fs::read_symlink(fd.path(), link_ec).string())) return true;
  }
  return false;
}

DavTestServer::DavTestServer(ServerKind kind, const std::string& dir, bool tls)
    : kind_(kind), dir_(dir), log_(dir + "/server.log"), tls_(tls) {
  fs::create_directories(dir_ + "/storage");
  spit(dir_ + "/users", user_ + ":" + password_ + "\n");
  if (tls_) {
    cert_ = dir_ + "/cert.pem";
    key_ = dir_ + "/key.pem";
    RunResult r = run({"/usr/bin/openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                       "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key_,
                       "-out", cert_});
    if (r.exit_code != 0) throw std::runtime_error("openssl: " + r.err);
  }
}

DavTestServer::~DavTestServer() { kill(); }

// Runs the server on the port already in port_. False means it ended early or didn't answer within
// 30 seconds; in the second case it still runs and pid_ is kept, so that kill can end it.
bool DavTestServer::launch() {
  std::vector<std::string> argv;
  const std::string port = std::to_string(port_);
  if (kind_ == ServerKind::kRadicale) {
    // request_lines depends on the info level, at which Radicale logs each request. The plain
    // encryption matches the users file written by the constructor.
    argv = {"/usr/bin/radicale", "--config", "", "--storage-filesystem-folder=" + dir_ + "/storage",
            "--server-hosts=127.0.0.1:" + port, "--auth-type=htpasswd",
            "--auth-htpasswd-filename=" + dir_ + "/users", "--auth-htpasswd-encryption=plain",
            "--logging-level=info"};
    if (tls_) {
      argv.push_back("--server-ssl");
      argv.push_back("--server-certificate=" + cert_);
      argv.push_back("--server-key=" + key_);
    }
  } else {
    argv = {"/usr/bin/xandikos", "-d", dir_ + "/storage", "--defaults", "-l", "127.0.0.1", "-p", port};
  }
  pid_ = fork();
  if (pid_ == 0) {
    // The setting survives execv. It fires when the thread that forked ends, so launch has to be
    // called from a thread that outlives the server.
    prctl(PR_SET_PDEATHSIG, SIGKILL);  // a crashed test leaves no server behind
    // Appending keeps the lines from before a restart and lets both output streams share the log
    // without overwriting each other.
    int log = open(log_.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    dup2(log, 1);
    dup2(log, 2);
    int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {  // ended: the port was taken, say
      // waitpid has already reaped the process, so its number may be reused; forgetting it keeps
      // kill from hitting a stranger.
      pid_ = -1;
      return false;
    }
    // Another program that took the port meanwhile answers too: only our
    // own server will do.
    if (wait_for_port(port_, 50) && listens_on(pid_, port_)) return true;
  }
  return false;
}

bool DavTestServer::start() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    port_ = free_port();
    if (launch()) return true;
    kill();
  }
  return false;
}

// Keeps port and storage, so URLs handed out earlier stay valid and the calendar is still there.
bool DavTestServer::restart() {
  kill();
  return launch();
}

// May be called repeatedly. The check matters: passing -1 to the system's kill would signal every
// process the user may reach. Waiting afterwards makes sure the server is gone before a restart
// needs its port.
void DavTestServer::kill() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

std::string DavTestServer::root_url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + "/";
}

std::string DavTestServer::calendar_path() const {
  return kind_ == ServerKind::kRadicale ? "/ann/dates/" : "/user/calendars/calendar/";
}

std::string DavTestServer::calendar_url() const {
  return root_url() + calendar_path().substr(1);
}

std::vector<std::string> DavTestServer::request_lines() const {
  // Radicale: "METHOD request for 'PATH' received"; Xandikos: one access line.
  const std::string mark = kind_ == ServerKind::kRadicale ? " request for '" : "aiohttp.access";
  std::vector<std::string> out;
  std::istringstream in(slurp(log_));
  for (std::string line; std::getline(in, line);)
    if (line.find(mark) != std::string::npos) out.push_back(line);
  return out;
}

// Counts from the first launch on, restarts included, so the cost of one sync is the difference
// between two readings.
int DavTestServer::requests() const { return static_cast<int>(request_lines().size()); }

// Beside this file in the checkout.
Phone::Phone(const DavTestServer& server, const std::string& calendar_url)
    : server_(server),
      calendar_url_(calendar_url.empty() ? server.calendar_url() : calendar_url),
      script_((fs::path(__FILE__).parent_path() / "phone.py").string()) {}

// The script takes its arguments by position: without a login, user and password are passed as
// empty strings to keep the rest in place. args must hold at least the command, which the error
// text names too.
std::string Phone::call(const std::vector<std::string>& args) {
  std::vector<std::string> argv = {kPython, script_, server_.root_url(),
                                   server_.needs_login() ? server_.user() : "",
                                   server_.needs_login() ? server_.password() : "", calendar_url_};
  argv.insert(argv.end(), args.begin(), args.end());
  RunResult r = run(argv, {{"PYTHONDONTWRITEBYTECODE", "1"}, {"PHONE_CA", server_.certificate()}});
  if (r.exit_code != 0) throw std::runtime_error("phone " + args[0] + ": " + r.err);
  return r.out;
}

void Phone::drop_calendar() { call({"drop_calendar"}); }
void Phone::remake_calendar() { call({"remake_calendar"}); }
// Only Radicale needs this; Xandikos is launched with --defaults, which makes its calendar.
void Phone::make_calendar() {
  if (server_.kind() == ServerKind::kRadicale) call({"make_calendar"});
}
void Phone::make_calendar(const std::string& name, const std::string& id) { call({"make_calendar", name, id}); }
void Phone::add(const std::string& summary, const std::string& date, const std::string& extra) {
  call({"add", summary, date, extra});
}
void Phone::add_raw(const std::string& uid, const std::string& lines) { call({"raw", uid, lines}); }
// Sends all items in one run of the script, flattened to raw, uid, lines, uid, lines.
void Phone::add_raw(const std::vector<std::pair<std::string, std::string>>& items) {
  std::vector<std::string> args = {"raw"};
  for (const auto& [uid, lines] : items) {
    args.push_back(uid);
    args.push_back(lines);
  }
  call(args);
}
void Phone::move(const std::string& summary, const std::string& date) { call({"move", summary, date}); }
void Phone::rename(const std::string& summary, const std::string& to) { call({"rename", summary, to}); }
void Phone::remove(const std::string& summary) { call({"delete", summary}); }
void Phone::remove(const std::vector<std::string>& summaries) {
  std::vector<std::string> args = {"delete"};
  args.insert(args.end(), summaries.begin(), summaries.end());
  call(args);
}
void Phone::repeat(const std::string& summary, const std::string& rule) { call({"repeat", summary, rule}); }
void Phone::alarm(const std::string& summary, int days) { call({"alarm", summary, std::to_string(days)}); }
std::string Phone::raw_data(const std::vector<std::string>& uids) {
  std::vector<std::string> args = {"raw_data"};
  args.insert(args.end(), uids.begin(), uids.end());
  return call(args);
}

std::vector<std::string> Phone::lines(const std::string& command) {
  std::vector<std::string> out;
  std::istringstream in(call({command}));
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

std::vector<std::string> Phone::events() { return lines("list"); }
std::vector<std::string> Phone::alarms() { return lines("alarms"); }

int Phone::items() { return std::stoi(call({"items"})); }

// The socket listens before the thread starts, so a client may connect as soon as the constructor
// returns; it waits in the backlog until serve accepts it.
Proxy::Proxy(int target_port) : target_(target_port) {
  listener_ = bound_socket(port_);
  listen(listener_, 16);
  thread_ = std::thread([this] { serve(); });
}

// join waits for a request still being handled, so hooks must not block for good.
Proxy::~Proxy() {
  stop_ = true;
  shutdown(listener_, SHUT_RDWR);
  close(listener_);
  thread_.join();
}

void Proxy::serve() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The 100 ms limit makes the loop look at stop_ again even when no client comes.
    if (poll(&p, 1, 100) <= 0) continue;
    int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    handle(client);
    close(client);
  }
}

namespace {

// Reads until the blank line and then as many body bytes as Content-Length says: headers of 100
// bytes and a length of 20 are complete at 124, the blank line's 4 included. Without that header
// the body counts as empty.
bool read_request(int fd, std::string& request) {
  std::size_t header_end = std::string::npos;
  std::size_t length = 0;
  char buffer[65536];
  for (;;) {
    if (header_end != std::string::npos && request.size() >= header_end + 4 + length) return true;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) return false;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    request.append(buffer, static_cast<std::size_t>(n));
    if (header_end == std::string::npos && (header_end = request.find("\r\n\r\n")) != std::string::npos) {
      std::string head = request.substr(0, header_end);
      // Header names may come in any case. Lowering keeps every position, so cl fits head as well;
      // 17 is the length of the text searched for.
      std::string lower = head;
      std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
      std::size_t cl = lower.find("\r\ncontent-length:");
      if (cl != std::string::npos) length = std::stoul(head.substr(cl + 17));
    }
  }
}

// send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into an
// error instead of a SIGPIPE that would end the test.
bool send_all(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    ssize_t n = send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

void Proxy::handle(int client) {
  // One request per connection: the answer goes back with the connection
  // closed, so every request passes here.
  std::string request;
  if (!read_request(client, request)) return;
  ++requests_;
  // For "PUT /a.ics HTTP/1.1" the spaces are at 3 and 10, which gives PUT and the 6 characters
  // /a.ics.
  std::size_t sp1 = request.find(' '), sp2 = request.find(' ', sp1 + 1);
  std::string method = request.substr(0, sp1), path = request.substr(sp1 + 1, sp2 - sp1 - 1);
  // A hook returning false drops the request before the server hears of it. It is counted in
  // requests_ but leaves no entry in answers_. The status is 0, as there is none yet.
  if (Hook hook = hook_of(before_); hook && !hook(method, path, 0)) return;
  std::size_t head_end = request.find("\r\n\r\n");
  std::string head = request.substr(0, head_end), body = request.substr(head_end + 4);
  // Makes the server close after answering, and that close is what ends the reading loop below; no
  // answer length has to be parsed.
  head += "\r\nConnection: close";
  int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a = loopback(target_);
  if (connect(server, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    close(server);
    return;  // the server is down: the client sees its connection end
  }
  send_all(server, head + "\r\n\r\n" + body);
  std::string answer;
  char buffer[65536];
  for (;;) {
    pollfd p{server, POLLIN, 0};
    if (poll(&p, 1, 30000) <= 0) break;
    ssize_t n = read(server, buffer, sizeof buffer);
    if (n <= 0) break;
    answer.append(buffer, static_cast<std::size_t>(n));
  }
  close(server);
  // With the name spoilt, the server seems not to offer the sync-collection report, so the client
  // has to manage without it.
  if (hide_sync_collection) {
    // Same length, so the answer's Content-Length still holds.
    for (std::size_t at = answer.find("sync-collection"); at != std::string::npos;
         at = answer.find("sync-collection", at + 1))
      answer.replace(at, 15, "sync-collectiox");
  }
  Rewrite rewrite;
  {
    // Copied under the lock but called outside it, so a rewrite may call the proxy's own methods
    // without a deadlock.
    std::lock_guard<std::mutex> hold(mutex_);
    rewrite = rewrite_;
  }
  // Gets the raw answer, headers included, and has to keep Content-Length right if it changes the
  // body's size. The status recorded below is the rewritten one.
  if (rewrite) rewrite(request, answer);
  int status = 0;
  // In "HTTP/1.1 207 Multi-Status" the number starts at 9. An answer that is empty or cut short
  // keeps status 0.
  if (answer.compare(0, 5, "HTTP/") == 0 && answer.size() > 12) status = std::atoi(answer.c_str() + 9);
  {
    std::lock_guard<std::mutex> hold(mutex_);
    answers_.push_back(method + " " + std::to_string(status));
  }
  // False here loses the answer after the server has done the work: the client sees only a closed
  // connection, though answers_ has the entry.
  if (Hook hook = hook_of(after_); hook && !hook(method, path, status)) return;
  // Tell the client the connection ends with this answer.
  std::size_t end = answer.find("\r\n\r\n");
  if (end != std::string::npos) answer.insert(end, "\r\nConnection: close");
  send_all(client, answer);
}

void Proxy::before_request(Hook hook) {
  std::lock_guard<std::mutex> hold(mutex_);
  before_ = std::move(hook);
}

void Proxy::rewrite_answer(Rewrite rewrite) {
  std::lock_guard<std::mutex> hold(mutex_);
  rewrite_ = std::move(rewrite);
}

void Proxy::after_answer(Hook hook) {
  std::lock_guard<std::mutex> hold(mutex_);
  after_ = std::move(hook);
}

// Takes the member by reference and copies it under the lock, so the test may replace a hook while
// the thread runs the old one.
Proxy::Hook Proxy::hook_of(const Hook& hook) {
  std::lock_guard<std::mutex> hold(mutex_);
  return hook;
}

std::vector<std::string> Proxy::answers() {
  std::lock_guard<std::mutex> hold(mutex_);
  return answers_;
}

// This is where XDG_DATA_HOME points by default for a user whose home is home.
ListFile::ListFile(const std::string& home) : root_(home + "/.local/share") {}

ListFile::~ListFile() {
  event_list.clear();
  unsetenv("XDG_DATA_HOME");
}

// Done before each read and write, because another ListFile may have redirected the shared paths
// since.
void ListFile::select() {
  setenv("XDG_DATA_HOME", root_.c_str(), 1);
  platform::reset_drives();
  build_paths("C:\\velmor");
  event_list.create_head();
}

void ListFile::write(const std::vector<EventRecord>& events) {
  select();
  if (const platform::Result why = test_support::store_records(events); !why) throw std::runtime_error(why.reason());
}

std::vector<EventRecord> ListFile::read() {
  select();
  if (const platform::Result why = load_events(); !why) throw std::runtime_error(why.reason());
  return event_list.snapshot();
}

// The date comes first at fixed width, so sorting the texts orders them by day, then by
// description.
std::vector<std::string> ListFile::texts() {
  std::vector<std::string> out;
  for (const EventRecord& e : read()) out.push_back(yyyymmdd(e.remind_date) + " " + e.description);
  std::sort(out.begin(), out.end());
  return out;
}

// Doesn't call select: the event joins whatever is in memory, so read has to come first. If saving
// fails, data_changed stays 1.
void ListFile::add_to_loaded_and_store(const EventRecord& event) {
  event_list.insert(event);
  event_list.data_changed = 1;
  if (const platform::Result why = save_events(); !why) throw std::runtime_error(why.reason());
  event_list.data_changed = 0;
}

std::string ListFile::bytes() { return slurp(root_ + "/velmor/bin/velmor.dat"); }

// Zero-padded, so 5 March 2024 gives 20240305, which day_of turns back.
std::string yyyymmdd(DayNumber day) {
  CalendarDate d{};
  split_day(day, d);
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d", d.year, d.month, d.day);
  return text;
}

// Expects eight digits, year first, while day_number takes month, day, year: 20240305 is passed as
// 3, 5, 2024. Text that isn't a number makes stoi throw.
DayNumber day_of(const std::string& t) {
  return day_number(static_cast<std::int16_t>(std::stoi(t.substr(4, 2))),
                    static_cast<std::int16_t>(std::stoi(t.substr(6, 2))),
                    static_cast<std::int16_t>(std::stoi(t.substr(0, 4))));
}

}  // namespace dav_e2e
