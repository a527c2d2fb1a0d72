// VELMOR_PRINTER comes from the user's environment: whatever it holds, a
// command's words are the text's blank-free runs, in order, none empty,
// and nothing else of the text is kept or changed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/printer/printer_command.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string joined, expected;
  for (const std::string& word : platform::command_words(text)) {
    if (word.empty() || word.find_first_of(" \t") != std::string::npos) std::abort();
    joined += word;
    joined += ' ';
  }
  // The same words by a plain reference: every blank or tab run is one gap.
  bool in_word = false;
  for (char c : text) {
    bool blank = c == ' ' || c == '\t';
    if (!blank) expected += c;
    else if (in_word) expected += ' ';
    in_word = !blank;
  }
  if (in_word) expected += ' ';
  if (joined != expected) std::abort();
  return 0;
}
