#pragma once
// The add screen: one new event after another until the user leaves.

void add_event_screen();
