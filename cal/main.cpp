// velmor-cal: the event list in shells and scripts, to and from other
// calendars and address books.
#include "cal/cal_program.h"
#include "cal/helper_commands.h"

int main(int argc, char** argv) {
  return cal::run_cal_program(argc, argv,
                              {cal::add_agenda_command, cal::add_export_helper, cal::add_import_helper,
                               cal::add_month_command, cal::add_notify_command, cal::add_sync_helper});
}
