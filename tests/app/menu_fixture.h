#pragma once
// The main menu on a memory console: the reminders' fixture with its own
// drive C:, the screen open as after the opening effect, and a printer
// whose status the test sets and may switch at a moment of the fake clock.
#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/main_menu.h"
#include "platform/clock.h"
#include "platform/files/dos_files.h"
#include "platform/files/file_test_controls.h"
#include "platform/printer/memory_printer.h"
#include "platform/printer/printer.h"
#include "screen/main_menu_layout.h"
#include "tests/support/remind_fixture.h"
#include "tests/support/temp_drive.h"

// The items' rows, indexed 1-6 as the tests count items.
constexpr auto kMenuRows = [] {
  std::array<int, screen::main_menu_layout::kItems + 1> rows{};
  for (int item = 1; item <= screen::main_menu_layout::kItems; ++item)
    rows[item] = screen::main_menu_layout::row_of(item);
  return rows;
}();

template <int Buttons = 0>
struct MenuFixtureT : RemindFixtureT<Buttons> {
  using Base = RemindFixtureT<Buttons>;

  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(drive.make("menu"));
    drive_ = drive.folder();
    store::build_paths("C:\\velmor");
    screen::screen_open = 1;
    screen::menu_started = 1;
    app::main_box_explode = 15;
    printer.on_status = [this](platform::MemoryPrinter& p) {
      const bool flipped = printer_flips_at >= 0 && this->backend.elapsed_ms() >= printer_flips_at;
      p.set_ready(printer_on != flipped);
    };
    platform::install_printer(&printer);
    platform::set_tick_clock([this] { return this->backend.elapsed_ms(); });
  }
  void TearDown() override {
    platform::install_printer(nullptr);
    platform::set_tick_clock(nullptr);
    drive.remove();
    Base::TearDown();
  }

  // The menu as start-up runs it; the script must end it.
  int run() {
    app::main_screen();
    int result = app::main_loop();
    EXPECT_TRUE(this->backend.script_done());
    return result;
  }

  // The item whose row carries the bar (0: none, -1: more than one).
  static int highlighted(const Frame& f) {
    const std::uint8_t bar = screen::color_display == 0 ? 0x70 : 0x30;
    int found = 0;
    using screen::main_menu_layout::kItemColumn;
    for (int item = 1; item <= screen::main_menu_layout::kItems; ++item)
      if (frame_attr(f, kItemColumn, kMenuRows[item]) == bar &&
          frame_attr(f, screen::main_menu_layout::bar_last_column(item), kMenuRows[item]) == bar)
        found = found ? -1 : item;
    return found;
  }
  int highlighted_when(std::size_t key) const { return highlighted(this->backend.seen.at(key)); }
  // What the screen shows when key number `key` was read, at an item's row.
  std::string item_text(std::size_t key, int item, int length) const {
    return frame_text(this->backend.seen.at(key), screen::main_menu_layout::kItemColumn,
                      kMenuRows[item], length);
  }
  bool seen_text(std::size_t key, int column, int row, const std::string& text) const {
    return frame_text(this->backend.seen.at(key), column, row,
                      static_cast<int>(text.size())) == text;
  }

  test_support::TempDrive drive;
  std::string drive_;  // its folder
  platform::MemoryPrinter printer;
  bool printer_on = true;
  std::int64_t printer_flips_at = -1;  // fake-clock ms at which it switches; -1 never
};

using MenuFixture = MenuFixtureT<>;
