// velmor-cal-files: velmor-cal import and export, in a program of their
// own so that only they load the calendar library. velmor-cal runs it with
// its own command line.
#include "cal/cal_program.h"

int main(int argc, char** argv) {
  return cal::run_cal_program(argc, argv, {cal::add_export_command, cal::add_import_command});
}
