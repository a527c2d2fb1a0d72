#pragma once
// The BIOS printer service (int 17h) of the printer ports. Port 0 is the
// host printer named by VELMOR_PRINTER (see host_printer.h) unless a test
// installed another; every other port has no printer.
#include <cstdint>

namespace platform {

// Bits of the status byte (int 17h function 2).
constexpr std::uint8_t kPrinterTimeOut = 0x01;
constexpr std::uint8_t kPrinterIoError = 0x08;
constexpr std::uint8_t kPrinterSelected = 0x10;
constexpr std::uint8_t kPrinterOutOfPaper = 0x20;
constexpr std::uint8_t kPrinterAcknowledge = 0x40;
constexpr std::uint8_t kPrinterNotBusy = 0x80;

class Printer {
 public:
  virtual ~Printer() = default;
  // Function 2. Polled every few milliseconds: cheap, never blocks.
  virtual std::uint8_t status() = 0;
  // Function 0: hands one byte over and gives the status after it. A byte
  // that cannot go out at once is kept and sent on by later status reads,
  // which report the printer not ready until it went.
  virtual std::uint8_t print_char(std::uint8_t ch) = 0;
  // True when the target took every byte handed over: a command or a FIFO
  // reader has read them (one that ends before reads no more, and the
  // status then tells an I/O error).
  virtual bool taken() = 0;
  // The printout is over, finished or abandoned: a command's input and a
  // FIFO are closed, so their reader sees the end; bytes still kept are
  // dropped.
  virtual void end_job() = 0;
  // After end_job: whether the target is done with the printout. Only a
  // command takes time; one that ends with a failure (a print queue that
  // refused the job) has lost the printout it read.
  enum class JobEnd { kDone, kRunning, kFailed };
  virtual JobEnd job_end() = 0;
};

Printer& printer(int port);
// Tests: the printer of port 0 (null: the host printer again).
void install_printer(Printer* p);

}  // namespace platform
