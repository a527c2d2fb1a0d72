#pragma once
// What the installer knows during its run: the answers, the checks'
// findings and the names it chose.
#include <cstdint>
#include <string>

namespace install {

// How far the run has come: until the questions are answered nothing on
// the disk has changed; from the copies on it has, until the install is
// complete.
enum class RunStage { looking, changing, installed };

struct InstallState {
  RunStage stage = RunStage::looking;
  std::int16_t color_display = 1;  // 0 after the user said the monitor shows no colours
  bool color_answer = true;        // false after N to the colour question
  std::string reminder_line = "c:\\bin\\velmor -o\n";
  bool desktop_notifications = false;  // the autostart entry is to be written
  int error_count = 0;
  int reboot_needed = 0;
  bool autoexec_missing = false;
  std::int64_t free_bytes = 0;
  std::string source_dir;  // host directory of the installer
  bool main_screen_open = false;
  std::string temp_name, backup_name;
  bool temp_created = false;  // the temporary file is ours to delete
  std::string path_value;  // the old file's PATH setting (upper case, line end)
  int reminder_lines = 0;
  std::uint8_t startup_attribute = 0x07;
  int today_day = 1, today_month = 1, today_year = 1970;
};

}  // namespace install
