#include "platform/fatal.h"

#include <cstdlib>

#include "platform/console.h"

void fatal_end(std::string_view message) {
  console_write(message);
  console_restore();
  std::exit(1);
}
