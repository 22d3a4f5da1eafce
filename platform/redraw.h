// The redraw stack as the console's signals and key input use it. Private to the
// console: console_signals.cc and key_input.cc include it, and nothing else
// does; the screens reach the stack through RedrawScope in console.h.
#pragma once

#include "platform/keys.h"

// A screen is up: some RedrawScope lives.
bool redraw_has_screen();
// Everything on the screen again: the screens, or the notice in their place.
// Before the first screen nothing is drawn: the program's lines stay.
void redraw_all();
// Looked at in every key wait, as the window may have changed while nothing was
// there to see it: before the first screen, or while the editor ran.
void redraw_follow_size();
// Only the keys that end the program act while a notice stands in the screens'
// place; the others are held back for the screen (redraw_hold), and given once
// it is back (redraw_take_held, -1 while there is none to give).
bool redraw_key_acts(Key key);
void redraw_hold(Key key);
Key redraw_take_held();
// No narrowest window, no notice shown, no key held: as console_init leaves it.
void redraw_reset();
