/*
 * Chooses the printer behind a port number: port 0 gets the installed one, else a host printer
 * built at first use; other ports share one that times out.
 */
#include "platform/printer/printer.h"

#include <cstdlib>
#include <memory>

#include "platform/printer/host_printer.h"

namespace platform {
namespace {

// Ports without a printer answer as an unconnected port: time-out.
class NoPrinter : public Printer {
 public:
  std::uint8_t status() override { return kPrinterTimeOut; }
  std::uint8_t print_char(std::uint8_t) override { return kPrinterTimeOut; }
  bool taken() override { return false; }
  void end_job() override {}
  JobEnd job_end() override { return JobEnd::kDone; }
};

Printer* installed = nullptr;

Printer& host_printer() {
  static std::unique_ptr<HostPrinter> host;
  if (!host) {
    // Read once, when the host printer is built; a later change of the variable has no effect.
    const char* target = std::getenv("VELMOR_PRINTER");
    host = std::make_unique<HostPrinter>(target ? target : "");
  }
  return *host;
}

}  // namespace

Printer& printer(int port) {
  static NoPrinter none;
  if (port != 0) return none;
  return installed ? *installed : host_printer();
}

// Only the pointer is kept: the caller owns the printer and must keep it alive while installed.
void install_printer(Printer* p) { installed = p; }

}  // namespace platform
