#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "app/globals.h"
#include "app/shell.h"
#include "platform/start_state.h"
#include "screen/console.h"
#include "screen/effects.h"
#include "screen/settings.h"
#include "tests/support/recording_console.h"

using namespace screen;
using namespace app;

namespace {

// Tells at the program's end whether the terminal shows again what it
// showed before the program opened its screen, and where the cursor is.
class ExitConsole : public RecordingConsole {
 public:
  using RecordingConsole::RecordingConsole;
  void finish(const platform::ScreenCell* cells) override {
    const bool back = std::equal(cells, cells + found.size(), found.begin());
    std::fprintf(stderr, "screen %s, cursor row %d\n", back ? "back" : "not back", cursor().row);
    RecordingConsole::finish(cells);
  }
  Frame found{};
};

struct ProgramExit : ::testing::Test {
  ExitConsole backend{0, 3};
  Console con{backend};

  void SetUp() override {
    platform::reset_globals();
    install_console(&con);
  }
  void TearDown() override { platform::reset_globals(); }

  // The terminal as the program finds it, the cursor on row 7; then the
  // opening effect and a screen of the program's own.
  void open_over_a_shell_screen() {
    for (int row = 1; row <= platform::kScreenRows; ++row)
      for (int column = 1; column <= platform::kScreenColumns; ++column) {
        std::uint8_t cell[2] = {static_cast<std::uint8_t>('a' + (row * 3 + column) % 26),
                                static_cast<std::uint8_t>(row % 2 ? 0x07 : 0x0E)};
        con.write_cells(column, row, column, row, cell);
      }
    con.move_cursor(1, 7);
    con.flush();
    backend.found = backend.shown();
    opening_effect();
    con.set_background(1);
    con.clear_window();
    con.write_string("the program's screen");
    con.flush();
  }
};

TEST_F(ProgramExit, EveryRoadOutPutsBackTheScreenFoundAtTheStart) {
  struct Road {
    const char* name;
    std::int16_t menu_started;
    std::function<void()> leave;
    int code;
  };
  const Road roads[] = {
      {"quit from the main menu", 1, [] { program_exit(0); }, 0},
      {"end of a boot-time search", 0, [] { program_exit(1); }, 1},
      {"Esc at the enlarge notice", 1, [] { leave_program(); }, 0},
  };
  for (const Road& road : roads) {
    EXPECT_EXIT(
        {
          open_over_a_shell_screen();
          menu_started = road.menu_started;
          road.leave();
        },
        ::testing::ExitedWithCode(road.code), "screen back, cursor row 7\n")
        << road.name;
  }
}

}  // namespace
