#pragma once
// "Store the Changes?": asks before the event list is written back.

namespace dialog {

// form 0 offers OKAY and Cancel, form 1 OKAY and Undo. 1 when nothing
// needed storing or the store was done; 0 when the user refused and
// nothing was written; kStorePutOff when another copy of the program was
// storing and the user left its wait with Esc: nothing was written, and the
// list is kept unstored (event_list.data_changed stays 1).
constexpr int kStorePutOff = 2;
int store_dialog(int form);

// True while the dialog is on the screen: a request to leave then waits for
// its answer instead of asking again.
bool store_dialog_open();

}  // namespace dialog
