// velmor-cal-sync: velmor-cal sync, in a program of its own so that only
// the sync loads the HTTP, TLS and XML libraries. velmor-cal runs it with
// its own command line.
#include "cal/cal_program.h"

int main(int argc, char** argv) { return cal::run_cal_program(argc, argv, {cal::add_sync_command}); }
