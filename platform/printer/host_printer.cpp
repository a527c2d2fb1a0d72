#include "platform/printer/host_printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>

#include "platform/clock.h"
#include "platform/printer/printer_command.h"

namespace platform {
namespace {

constexpr std::uint8_t kReady = kPrinterSelected | kPrinterNotBusy;
// A byte that waits for a full pipe or a busy device: the BIOS's answer
// when a printer stays busy.
constexpr std::uint8_t kBusy = kPrinterSelected | kPrinterTimeOut;
constexpr std::uint8_t kWriteError = kPrinterSelected | kPrinterIoError;
constexpr std::int64_t kLookupEveryMs = 1000;
// After a printout the FIFO's reader must see the end before we open the
// FIFO again, or it would wait on for the next writer.
constexpr std::int64_t kFifoQuietMs = 250;

// A write to a pipe whose reader has gone raises SIGPIPE; the write's
// EPIPE is what the printer needs, so the signal is ignored meanwhile
// (unless the program ignores it already).
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    changed_ = ::sigaction(SIGPIPE, nullptr, &old_) == 0 && old_.sa_handler != SIG_IGN &&
               ::sigaction(SIGPIPE, &ignore, nullptr) == 0;
  }
  ~SigpipeIgnored() {
    if (changed_) ::sigaction(SIGPIPE, &old_, nullptr);
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;

 private:
  struct sigaction old_ {};
  bool changed_ = false;
};

bool writable_directory_of(const std::string& path) {
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  return ::access(dir.c_str(), W_OK | X_OK) == 0;
}

}  // namespace

std::uint8_t parallel_status(int lines) {
  // Error and acknowledge are active low on the wire; the BIOS turns them
  // round, and the low bits are no status lines.
  return static_cast<std::uint8_t>((lines & 0xF8) ^ (kPrinterIoError | kPrinterAcknowledge));
}

HostPrinter::HostPrinter(std::string target) {
  if (target.empty()) target = kDefaultPrinter;
  if (target[0] == '|') {
    is_command_ = true;
    command_ = command_words(std::string_view(target).substr(1));
  } else {
    path_ = std::move(target);
  }
}

HostPrinter::~HostPrinter() {
  // A command sees the end of its input and finishes on its own.
  if (fd_ >= 0) ::close(fd_);
}

std::uint8_t HostPrinter::status() {
  if (!ended_children_.empty()) reap_ended();
  if (finishing_ >= 0) reap_finishing();
  if (failed_) return kWriteError;
  if (!pending_.empty() && !send_pending()) return pending_status_;
  return fd_ >= 0 ? open_status() : closed_status();
}

std::uint8_t HostPrinter::closed_status() {
  if (is_command_) {
    // Looked up again now and then: a printer command installed meanwhile
    // is found without a restart, and the poll stays a clock read.
    std::int64_t now = monotonic_ms();
    if (found_checked_ms_ < 0 || now - found_checked_ms_ >= kLookupEveryMs) {
      found_ = !command_.empty() && command_found(command_[0]);
      found_checked_ms_ = now;
    }
    return found_ ? kReady : kPrinterTimeOut;
  }
  if (quiet_until_ms_ != 0) {
    if (monotonic_ms() < quiet_until_ms_) return kReady;
    quiet_until_ms_ = 0;
  }
  return path_status();
}

std::uint8_t HostPrinter::path_status() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) != 0) return creatable() ? kReady : kPrinterTimeOut;
  if (S_ISREG(info.st_mode)) return ::access(path_.c_str(), W_OK) == 0 ? kReady : kPrinterTimeOut;
  // Devices and FIFOs stay open between printouts, so the poll is cheap.
  if ((S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) && open_special(info)) return open_status();
  return kPrinterTimeOut;
}

// A missing file can be made; a missing device or directory cannot.
bool HostPrinter::creatable() const {
  return errno == ENOENT && path_.rfind("/dev/", 0) != 0 && writable_directory_of(path_);
}

bool HostPrinter::open_special(const struct stat& info) {
  // The menu asks every few milliseconds: a terminal once found is not
  // opened again while the name stands for the same device.
  if (refused_terminal_ && S_ISCHR(info.st_mode) && info.st_rdev == refused_device_) return false;
  // O_NONBLOCK: a FIFO without a reader fails (ENXIO) instead of waiting,
  // and a parallel printer skips its ready test at open.
  int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  if (::isatty(fd)) {
    ::close(fd);
    refused_terminal_ = true;
    refused_device_ = info.st_rdev;
    return false;
  }
  // The printer's own status only from a printer driver: another device
  // may read the same request number differently.
  unsigned major_number = major(info.st_rdev), minor_number = minor(info.st_rdev);
  bool printer_driver = S_ISCHR(info.st_mode) &&
                        (major_number == LP_MAJOR || (major_number == USB_CHAR_MAJOR && minor_number < 16));
  int lines = 0;
  open_ = S_ISFIFO(info.st_mode) ? Open::kPipe
          : printer_driver && ::ioctl(fd, LPGETSTATUS, &lines) == 0 ? Open::kParallel
                                                                     : Open::kDevice;
  fd_ = fd;
  return true;
}

bool HostPrinter::open_path() {
  struct stat info {};
  if (::stat(path_.c_str(), &info) == 0) {
    if (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode)) return open_special(info);
    if (!S_ISREG(info.st_mode)) return false;
  } else if (!creatable()) {
    return false;
  }
  // Non-blocking in case a FIFO took the name meanwhile; a file is never
  // busy, so its writes then block as usual.
  int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                  0666);
  if (fd < 0) return false;
  ::fcntl(fd, F_SETFL, O_APPEND);
  fd_ = fd;
  open_ = Open::kFile;
  return true;
}

std::uint8_t HostPrinter::open_status() {
  switch (open_) {
    case Open::kFile:
      return kReady;
    case Open::kParallel: {
      int lines = 0;
      if (::ioctl(fd_, LPGETSTATUS, &lines) == 0) return parallel_status(lines);
      close_target();
      return kPrinterTimeOut;
    }
    case Open::kDevice:
    case Open::kPipe: {
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 0) < 0) return kBusy;
      if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
        // The reader has gone: during a printout what it had not read is
        // lost; between printouts the FIFO waits for the next reader.
        if (in_job_) {
          failed_ = true;
          return kWriteError;
        }
        close_target();
        return kPrinterTimeOut;
      }
      return (p.revents & POLLOUT) ? kReady : kBusy;
    }
    case Open::kNone:
      break;
  }
  return kPrinterTimeOut;
}

bool HostPrinter::open_for_job() {
  if (fd_ >= 0) return true;
  if (!is_command_) return open_path();
  // Tried again now and then, not on every poll: a start is a fork.
  std::int64_t now = monotonic_ms();
  if (start_failed_ms_ >= 0 && now - start_failed_ms_ < kLookupEveryMs) return false;
  if (!start_command(command_, fd_, child_)) {
    start_failed_ms_ = now;
    found_checked_ms_ = -1;  // look again: it may have gone
    return false;
  }
  start_failed_ms_ = -1;
  open_ = Open::kPipe;
  return true;
}

std::uint8_t HostPrinter::print_char(std::uint8_t ch) {
  in_job_ = true;
  pending_ += static_cast<char>(ch);
  if (failed_) return kWriteError;
  if (!open_for_job()) {
    pending_status_ = kPrinterTimeOut;
    return pending_status_;
  }
  return send_pending() ? kReady : pending_status_;
}

bool HostPrinter::send_pending() {
  if (fd_ < 0 && !open_for_job()) {
    pending_status_ = kPrinterTimeOut;
    return false;
  }
  SigpipeIgnored guard;
  while (!pending_.empty()) {
    ssize_t n = ::write(fd_, pending_.data(), pending_.size());
    if (n > 0) {
      pending_.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EPIPE) {
      failed_ = true;
      pending_status_ = kWriteError;
    } else if (n < 0 && errno == EAGAIN) {
      pending_status_ = kBusy;
    } else if (n < 0 && errno == ENOSPC) {
      pending_status_ = kPrinterSelected | kPrinterOutOfPaper;  // a full disk: out of paper
    } else {
      pending_status_ = kWriteError;
    }
    return false;
  }
  return true;
}

bool HostPrinter::reader_gone() {
  pollfd p{fd_, POLLOUT, 0};
  return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLERR | POLLHUP));
}

bool HostPrinter::taken() {
  if (failed_ || !pending_.empty()) return false;
  if (fd_ < 0 || open_ != Open::kPipe) return true;
  int unread = 0;
  if (::ioctl(fd_, FIONREAD, &unread) != 0) return true;
  if (unread > 0 && reader_gone()) failed_ = true;
  return unread == 0;
}

void HostPrinter::end_job() {
  pending_.clear();
  failed_ = false;
  in_job_ = false;
  // A device stays open; a file, a FIFO and a command's input are closed
  // so that their readers see the end of the printout.
  if (open_ == Open::kFile || open_ == Open::kPipe) {
    if (open_ == Open::kPipe && !is_command_) quiet_until_ms_ = monotonic_ms() + kFifoQuietMs;
    close_target();
  }
  // The command's end tells whether it kept the printout; the one before
  // is no longer asked about.
  if (finishing_ >= 0) ended_children_.push_back(finishing_);
  finishing_ = child_;
  child_ = -1;
  job_end_ = finishing_ >= 0 ? JobEnd::kRunning : JobEnd::kDone;
  if (finishing_ >= 0) reap_finishing();
}

Printer::JobEnd HostPrinter::job_end() {
  if (finishing_ >= 0) reap_finishing();
  return job_end_;
}

void HostPrinter::reap_finishing() {
  bool succeeded = true;
  if (!reap_command(finishing_, &succeeded)) return;
  finishing_ = -1;
  job_end_ = succeeded ? JobEnd::kDone : JobEnd::kFailed;
}

void HostPrinter::close_target() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = Open::kNone;
}

void HostPrinter::reap_ended() {
  std::erase_if(ended_children_, [](int pid) { return reap_command(pid); });
}

}  // namespace platform
