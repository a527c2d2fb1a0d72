/*
 * Defines the shell's shared values and hands the two that can change to platform::StartValues.
 */
#include "app/globals.h"

#include "platform/start_state.h"

namespace app {

std::int16_t caps_lock_saved = -1;
const char version_text[] = "2.09y";
char release_date_text[9] = "01/06/93";

namespace {
const platform::StartValues kept(caps_lock_saved, release_date_text);
}  // namespace

}  // namespace app
