// The command line is typed by the user: any words must give a clean
// accept or reject, with the scan position inside the argument list.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/option_scanner.h"
#include "app/options.h"

using namespace app;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Words are separated by zero bytes, as in the argument vector.
  std::vector<std::string> words{"velmor"};
  std::string word;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      words.push_back(word);
      word.clear();
    } else {
      word += static_cast<char>(data[i]);
    }
  }
  words.push_back(word);
  if (words.size() > 64) return 0;
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  argv.push_back(nullptr);
  int argc = static_cast<int>(words.size());

  z_getopt_rewind();
  StartupRequest request;
  std::int16_t index = scan_options(argc, argv.data(), request);
  if (index < 0 || index > argc + 1) std::abort();
  if (request.search_mode < 0 || request.search_mode > 2) std::abort();

  // The bare scanner with a value-taking table: values point into the words.
  z_getopt_rewind();
  for (int calls = 0; calls <= argc; ++calls) {
    const char* value = nullptr;
    std::int16_t at = 0;
    std::int16_t letter = z_getopt(argc, argv.data(), "ab:c", &value, &at, 0);
    if (at < 0 || at > argc + 1) std::abort();
    if (value) {
      volatile char first = value[0];
      (void)first;
    }
    if (letter == -1) break;
  }
  return 0;
}
