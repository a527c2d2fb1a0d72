#pragma once
// The printer of port 0 on the host: the target VELMOR_PRINTER names.
//   a regular file     bytes appended; a missing file is created at the
//                      first byte when its directory is writable
//   a character device a real parallel printer (/dev/lp*) answers the
//                      status with its own status lines
//   a FIFO             ready while a reader has it open
//   |command words     bytes piped into the command, started at the first
//                      byte of a printout and closed at its end; ready when
//                      the command can be found; one that ends with a
//                      failure has lost the printout
// A terminal is no printer: the bytes would land on a screen, over the
// program's own or someone else's, so it is never ready (the printer error
// box); a printer on a serial line is reached through a command.
// Whatever cannot be opened for writing without blocking is not ready
// (time-out bit). A write that fails is not ready either; the byte is kept
// and sent again, so nothing goes missing without the user being told.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/printer/printer.h"

struct stat;

namespace platform {

constexpr const char* kDefaultPrinter = "/dev/lp0";

// The status byte of a parallel printer from its status lines (LPGETSTATUS).
std::uint8_t parallel_status(int lines);

class HostPrinter : public Printer {
 public:
  // target as VELMOR_PRINTER gives it; empty: the default.
  explicit HostPrinter(std::string target);
  ~HostPrinter() override;
  HostPrinter(const HostPrinter&) = delete;
  HostPrinter& operator=(const HostPrinter&) = delete;

  std::uint8_t status() override;
  std::uint8_t print_char(std::uint8_t ch) override;
  bool taken() override;
  void end_job() override;
  JobEnd job_end() override;

 private:
  enum class Open { kNone, kFile, kDevice, kParallel, kPipe };

  std::uint8_t closed_status();
  std::uint8_t open_status();
  std::uint8_t path_status();
  bool creatable() const;
  bool open_special(const struct stat& info);
  bool open_path();
  bool open_for_job();
  // Sends the kept bytes; false while some remain.
  bool send_pending();
  bool reader_gone();
  void close_target();
  void reap_ended();
  void reap_finishing();

  std::string path_;                   // a path target
  std::vector<std::string> command_;   // a command target's words
  bool is_command_ = false;

  int fd_ = -1;
  Open open_ = Open::kNone;
  int child_ = -1;
  std::vector<int> ended_children_;  // input closed, not reaped yet
  int finishing_ = -1;               // the last printout's command, running
  JobEnd job_end_ = JobEnd::kDone;

  bool in_job_ = false;
  bool failed_ = false;  // the reader left during the printout
  std::string pending_;  // handed over, not yet written
  std::uint8_t pending_status_ = 0;

  std::int64_t found_checked_ms_ = -1;  // when the command was looked up
  bool found_ = false;
  std::int64_t start_failed_ms_ = -1;
  std::int64_t quiet_until_ms_ = 0;  // a closed FIFO is left alone till then
  bool refused_terminal_ = false;    // the device last opened was a terminal
  unsigned long refused_device_ = 0;  // its device number, not opened again
};

}  // namespace platform
