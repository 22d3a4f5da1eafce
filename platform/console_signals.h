// The signals as the key wait acts on them. Private to the console: key_input.cc
// includes it, and nothing else does.
#pragma once

#include <poll.h>

// Called where a key is awaited, the only place where a screen may be drawn
// again: throws EndRequest for a terminating signal; stops for Ctrl-Z and takes
// the terminal back after it; draws everything again after a return from
// suspension or a resize. Only the first while another program has the terminal.
void console_signals_act();
// Sleeps until the key terminal has something to read, or a signal has come
// that console_signals_act acts on; gives ppoll's result, -1 with errno set.
int console_signals_sleep_for_key(pollfd& ready);
