/*
 * Walks the argument words one call at a time, keeping its place in scan_position between calls,
 * so a caller repeats z_getopt until it returns -1. A second pass over the arguments needs
 * z_getopt_rewind first. Letters are matched as typed, so the table must list both cases where
 * both are accepted.
 */
#include "app/option_scanner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/start_state.h"

namespace app {

namespace {
// One pass over one argument list, as the program has only one.
std::int16_t scan_position = 0;
const platform::StartValues kept(scan_position);
constexpr const char* kPrefix = "z_getopt(): ";

bool is_switch(char c) { return c == '-' || c == '/'; }

// The table entry of a letter, or null; ':' is never a letter.
const char* table_entry(const char* options, char letter) {
  // strchr would find the table's own ':' marks, and its terminator for '\0'.
  if (letter == ':' || letter == '\0') return nullptr;
  return std::strchr(options, letter);
}
}  // namespace

void z_getopt_rewind() { scan_position = 0; }

std::int16_t z_getopt(int argc, const char* const* argv, const char* options, const char** value,
                      std::int16_t* index, int verbose) {
  bool diagnostics = verbose != 0 || std::getenv("Z_GETOPT") || std::getenv("z_getopt");

  // Stepping first skips argv[0], the program's name.
  ++scan_position;
  if (scan_position >= argc) {
    *index = scan_position;
    return -1;
  }
  const char* word = argv[scan_position];
  std::size_t length = std::strlen(word);

  if (std::strcmp(word, "?") == 0 && (std::strchr(options, 'h') || std::strchr(options, 'H')))
    return 'h';
  if (!is_switch(word[0])) {
    *index = scan_position;
    return -1;
  }
  // A doubled switch such as "--" ends the options; index points past it, at the next word.
  if (length == 2 && is_switch(word[1])) {
    *index = static_cast<std::int16_t>(scan_position + 1);
    return -1;
  }
  if (length == 1) {
    *index = scan_position;
    return 0;
  }

  char letter = word[1];
  const char* entry = table_entry(options, letter);
  if (!entry) {
    if (diagnostics) std::printf("%sinvalid \"%s\" option.\n", kPrefix, word);
    *value = word;
    *index = scan_position;
    return 0;
  }

  // The value may be joined to the letter, as in -Fabc, or be the next word, unless that begins
  // with a switch character.
  if (entry[1] == ':') {
    if (length > 2) {
      *value = word + 2;
      *index = scan_position;
      return letter;
    }
    if (scan_position + 1 >= argc || is_switch(argv[scan_position + 1][0])) {
      if (diagnostics) std::printf("%soption %s requires an argument\n", kPrefix, word);
      *index = scan_position;
      return 0;
    }
    ++scan_position;
    *value = argv[scan_position];
    *index = scan_position;
    return letter;
  }

  if (length == 2) {
    *index = scan_position;
    return letter;
  }
  if (diagnostics) std::printf("%sargument not allowed for \"%c\".\n", kPrefix, letter);
  *index = scan_position;
  return 0;
}

}  // namespace app
