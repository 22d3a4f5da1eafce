// The one way a phase that cannot go on ends the program: its message goes to the
// console, then the last words, the terminal is put back as it was, and the
// status is 1. No file is deleted, so the index files made so far stay for the
// user to see.
#pragma once

#include <string_view>

[[noreturn]] void fatal_end(std::string_view message);

// What every end of the program must still say after its last message: set once
// by the room that knows it (where the user's kept text lies). `after_text` says
// that the cursor stands after text on its row.
using LastWords = void (*)(bool after_text);
void set_last_words(LastWords words);
