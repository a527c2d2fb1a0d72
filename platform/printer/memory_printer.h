#pragma once
// A printer for tests: the status a test sets, and a record of every byte
// and printout end. A hook on each status read lets a script change the
// printer while a screen waits for it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/printer/printer.h"

namespace platform {

class MemoryPrinter : public Printer {
 public:
  static constexpr std::uint8_t kReadyStatus = kPrinterSelected | kPrinterNotBusy;
  static constexpr std::uint8_t kOffStatus = kPrinterTimeOut;

  std::uint8_t status() override {
    ++status_reads;
    if (on_status) on_status(*this);
    return status_byte;
  }
  std::uint8_t print_char(std::uint8_t ch) override {
    printed += static_cast<char>(ch);
    if (on_print) on_print(*this);
    return status_byte;
  }
  bool taken() override { return true; }
  void end_job() override { ++jobs_ended; }
  // The answers in job_ends in turn, then done.
  JobEnd job_end() override {
    if (job_ends.empty()) return JobEnd::kDone;
    JobEnd e = job_ends.front();
    job_ends.erase(job_ends.begin());
    return e;
  }

  void set_ready(bool ready) { status_byte = ready ? kReadyStatus : kOffStatus; }

  std::uint8_t status_byte = kReadyStatus;
  std::string printed;
  int status_reads = 0;
  int jobs_ended = 0;
  std::vector<JobEnd> job_ends;
  std::function<void(MemoryPrinter&)> on_status;
  std::function<void(MemoryPrinter&)> on_print;
};

}  // namespace platform
