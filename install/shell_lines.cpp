#include "install/shell_lines.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace install {
namespace {

struct HereDocument {
  std::string delimiter;
  bool strip_tabs;  // <<-: the body's leading tabs go, the delimiter's too
};

bool ends_word(char c) {
  return c == ' ' || c == '\t' || c == ';' || c == '&' || c == '|' || c == '(' || c == ')' ||
         c == '<' || c == '>';
}

// Reads a start-up file line by line as sh, bash and zsh read it, as far
// as needed to tell where a command can begin: quotes, command
// substitutions, comments, joined lines and here-documents.
class ShellReader {
 public:
  bool at_command_start() const {
    return !in_body_ && nest_.empty() && quote_ == 0 && !joined_;
  }

  void read_line(std::string_view line) {
    if (in_body_) {
      const HereDocument& body = bodies_.front();
      if (body.strip_tabs) line.remove_prefix(std::min(line.find_first_not_of('\t'), line.size()));
      if (line == body.delimiter) bodies_.pop_front();
      in_body_ = !bodies_.empty();
      return;
    }
    joined_ = false;
    read_code(line);
    // The bodies begin after the line that ends the command naming them.
    in_body_ = !bodies_.empty() && !joined_ && quote_ == 0 && (nest_.empty() || nest_.back() != '"');
  }

 private:
  void read_code(std::string_view line) {
    const std::size_t n = line.size();
    auto next = [&](std::size_t i) { return i + 1 < n ? line[i + 1] : '\0'; };
    std::size_t i = 0;
    while (i < n) {
      const char c = line[i];
      if (quote_ == '\'') {  // '...': nothing inside means anything
        if (c == '\'') quote_ = 0;
        ++i;
        continue;
      }
      if (quote_ == '$') {  // $'...': backslashes escape
        if (c == '\\') ++i;
        else if (c == '\'') quote_ = 0;
        ++i;
        continue;
      }
      const char inside = nest_.empty() ? '\0' : nest_.back();
      if (inside == 'A' || inside == 'a') {  // arithmetic: << shifts there
        if (c == '(') nest_.push_back('a');
        else if (c == ')' && inside == 'a') nest_.pop_back();
        else if (c == ')' && next(i) == ')') nest_.pop_back(), ++i;
        ++i;
        continue;
      }
      if (inside == '"') {
        if (c == '\\') ++i;
        else if (c == '"') nest_.pop_back();
        else if (c == '`') nest_.push_back('`');
        else if (c == '$' && next(i) == '(' && i + 2 < n && line[i + 2] == '(') nest_.push_back('A'), i += 2;
        else if (c == '$' && next(i) == '(') nest_.push_back('('), ++i;
        ++i;
        continue;
      }
      if (c == '\\') {
        if (i + 1 == n) joined_ = true;
        i += 2;
        continue;
      }
      if (c == '#' && (i == 0 || ends_word(line[i - 1]))) return;  // a comment to the line's end
      if (c == '<' && next(i) == '<') {
        if (i + 2 < n && line[i + 2] == '<') {  // a here-string
          i += 3;
          continue;
        }
        const bool strip_tabs = i + 2 < n && line[i + 2] == '-';
        i = read_delimiter(line, i + (strip_tabs ? 3 : 2), strip_tabs);
        continue;
      }
      if (c == '\'') quote_ = '\'';
      else if (c == '$' && next(i) == '\'') quote_ = '$', ++i;
      else if (c == '"') nest_.push_back('"');
      else if (c == '`') inside == '`' ? nest_.pop_back() : nest_.push_back('`');
      else if (c == '$' && next(i) == '(' && i + 2 < n && line[i + 2] == '(') nest_.push_back('A'), i += 2;
      else if (c == '$' && next(i) == '(') nest_.push_back('('), ++i;
      else if (c == '(' && next(i) == '(' && (i == 0 || ends_word(line[i - 1]))) nest_.push_back('A'), ++i;
      else if (c == '(' && inside == '(') nest_.push_back('(');
      else if (c == ')' && inside == '(') nest_.pop_back();
      ++i;
    }
  }

  // The word after << (its quotes removed, as the shell compares it);
  // where the reading goes on.
  std::size_t read_delimiter(std::string_view line, std::size_t at, bool strip_tabs) {
    const std::size_t n = line.size();
    while (at < n && (line[at] == ' ' || line[at] == '\t')) ++at;
    std::string word;
    bool quoted = false;
    while (at < n && !ends_word(line[at])) {
      const char c = line[at++];
      if (c == '\'' || c == '"') {
        quoted = true;
        while (at < n && line[at] != c) {
          if (c == '"' && line[at] == '\\' && at + 1 < n) ++at;
          word += line[at++];
        }
        ++at;  // the closing quote
      } else if (c == '\\') {
        quoted = true;
        if (at < n) word += line[at++];
      } else {
        word += c;
      }
    }
    if (!word.empty() || quoted) bodies_.push_back({word, strip_tabs});
    return at;
  }

  // Open '"', '`', '(' of $( ... ) and 'A' of $(( ... )) or (( ... )) with
  // 'a' for each parenthesis inside, innermost last.
  std::vector<char> nest_;
  char quote_ = 0;          // '\'' inside '...', '$' inside $'...'
  bool joined_ = false;     // the line ended in a backslash: the next one goes on with it
  std::deque<HereDocument> bodies_;  // here-documents named, bodies still to come
  bool in_body_ = false;
};

}  // namespace

bool runs_line(std::string_view text, std::string_view line) {
  ShellReader reader;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view current = text.substr(start, end - start);
    if (reader.at_command_start() && current == line) return true;
    reader.read_line(current);
    start = end + 1;
  }
  return false;
}

}  // namespace install
