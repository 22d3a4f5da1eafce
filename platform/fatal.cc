/*
 * Writes a closing message, runs an optional hook told whether that message left a row unfinished,
 * then restores the console and exits.
 */
#include "platform/fatal.h"

#include <cstdlib>

#include "platform/console.h"

namespace {

LastWords last_words = nullptr;

}  // namespace

void set_last_words(LastWords words) { last_words = words; }

void fatal_end(std::string_view message) {
  console_write(message);
  if (last_words) last_words(!message.empty() && !message.ends_with('\n'));
  console_restore();
  std::exit(1);
}
