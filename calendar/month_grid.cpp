#include "calendar/month_grid.h"

#include <cstdio>

#include "calendar/date_format.h"
#include "calendar/day_number.h"

namespace calendar {

namespace {

constexpr std::size_t kDaysWidth = 20;  // seven days of two columns and six blanks
constexpr std::size_t kLineWidth = 22;  // and two more, as cal pads each line

std::string padded(std::string text) {
  if (text.size() < kLineWidth) text.append(kLineWidth - text.size(), ' ');
  return text;
}

}  // namespace

int days_in_month(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && year % 4 == 0 ? 29 : kDays[month - 1];
}

std::vector<std::string> month_grid(int year, int month, bool monday_first,
                                    const DayCell& day_cell) {
  std::vector<std::string> lines;
  const std::string title = std::string(display_month_names[month - 1]) + " " + std::to_string(year);
  lines.push_back(padded(std::string((kDaysWidth - title.size()) / 2, ' ') + title));
  lines.push_back(padded(monday_first ? "Mo Tu We Th Fr Sa Su" : "Su Mo Tu We Th Fr Sa"));
  const DayNumber first = date_to_day(1, static_cast<std::int16_t>(month), static_cast<std::int16_t>(year));
  // The column of the 1st: 0-6 from the week's first day.
  const int offset = (weekday_of(first) + (monday_first ? 6 : 0)) % 7;
  const int days = days_in_month(year, month);
  for (int row = 0; row < 6; ++row) {
    std::string line;
    for (int column = 0; column < 7; ++column) {
      const int day = row * 7 + column - offset + 1;
      if (day < 1 || day > days) {
        line += "   ";
        continue;
      }
      char cell[4];
      std::snprintf(cell, sizeof cell, "%2d", day);
      line += day_cell ? day_cell(day, cell) : std::string(cell) + " ";
    }
    // Styled cells are longer than they look: only the plain end pads.
    lines.push_back(line + " ");
  }
  return lines;
}

}  // namespace calendar
