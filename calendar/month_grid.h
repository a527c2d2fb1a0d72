#pragma once
// A month as cal(1) draws it: eight lines of 22 columns, the month and year
// centred over the 20 of the days, the weekday heads, then six week rows
// (blank ones too), each day right-aligned in two columns and followed by
// one more.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace calendar {

// The text of a day's three columns: cell is the day as drawn ("%2d"); the
// plain form is cell and a blank.
using DayCell = std::function<std::string(int day, const std::string& cell)>;

// Days in month of year (1970-2069, where every fourth year is a leap year).
int days_in_month(int year, int month);

// The eight lines of month/year (1-12, 1970-2069); monday_first puts Monday
// in the first column instead of Sunday. day_cell, when given, draws each
// day.
std::vector<std::string> month_grid(int year, int month, bool monday_first,
                                    const DayCell& day_cell = nullptr);

}  // namespace calendar
