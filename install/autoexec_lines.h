#pragma once
// The start-up batch file as lines: the line classes, the pre-scan, the
// filter and the composition of the new file. Pure functions over lines
// ("\n" ends a line inside the program); the file steps are in
// autoexec_file.h.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace install {

// Each class is tested on the upper-cased line after its leading blanks
// (tabs are not skipped).
bool is_reminder_line(std::string_view line);     // VELMOR and -S or -O anywhere
bool is_path_line(std::string_view line);         // begins PATH
bool is_set_path_line(std::string_view line);     // SET, any blanks, PATH
bool is_set_nocolor_line(std::string_view line);  // SET NOCOLOR, one blank
bool is_echo_off_line(std::string_view line);     // ECHO OFF anywhere
bool is_command_line(std::string_view line);      // a letter, digit or backslash first

// Text as read from the disk: CR LF becomes "\n", Ctrl-Z ends the text,
// and a line is taken in parts of at most part_length characters, its "\n"
// included, so a longer line of the user's gives several. The temporary
// file, written by us, is read in whole lines (part_length 0), so a part
// does not split a second time.
constexpr std::size_t kPartLength = 255;
std::vector<std::string> split_lines(std::string_view text, std::size_t part_length = kPartLength);
// The lines for the disk, "\n" written as CR LF.
std::string disk_text(const std::vector<std::string>& lines);

struct PreScan {
  int reminder_lines = 0;
  int path_count = 0;
  std::string path_value;  // upper case, with its line end
  int reboot_needed = 0;
};
PreScan pre_scan(const std::vector<std::string>& lines);

// The PATH line of the new file from the pre-scan's value, always with a
// line end; a value without C:\BIN; gets it in front and asks for a restart.
std::string new_path_line(const std::string& path_value, int& reboot_needed);

struct Filtered {
  std::vector<std::string> lines;  // trimmed, each ending in "\n"
  int command_lines = 0;
};
Filtered filter_lines(const std::vector<std::string>& old_lines, int reminder_lines);

// 1-based number of the last command line; 0 when there is none.
int last_command_line(const std::vector<std::string>& lines);

struct Composed {
  std::vector<std::string> lines;  // the new file
  std::vector<std::string> shown;  // what the screen lists, without line ends
  int reboot_needed = 0;
};
// The new file from the filtered (temporary) lines.
Composed compose(const std::string& path_line, bool color_answer, const std::string& reminder_line,
                 int reminder_lines, const std::vector<std::string>& temp_lines);

// What the installer writes for a missing start-up batch file, and the
// PATH line that goes with it.
extern const std::vector<std::string> kMissingFileLines;
extern const char* const kMissingFilePath;

struct RewriteResult {
  std::vector<std::string> new_lines;
  std::vector<std::string> backup_lines;  // what stays under the backup name
  std::vector<std::string> shown;
  int reboot_needed = 0;
  bool path_set_twice = false;  // the check refuses the file
};
// The whole rewrite without files: old_lines empty optional = no file.
RewriteResult rewrite_lines(const std::optional<std::vector<std::string>>& old_lines,
                            bool color_answer, const std::string& reminder_line);

}  // namespace install
