// Setting the terminal's modes, for the console and for the command's job alike;
// it stands on neither, so that calls among them still run one way.
#pragma once

#include <termios.h>

#include <cerrno>

// Once what was written before has gone out, so that it is not shown in the new
// modes; a signal meanwhile does not leave the old ones in place.
inline void terminal_set_modes(int terminal, const termios& modes) {
  while (::tcsetattr(terminal, TCSADRAIN, &modes) < 0 && errno == EINTR) {
  }
}
