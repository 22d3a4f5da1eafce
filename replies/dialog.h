// confirm asks one YES/NO/QUIT question in a small red frame in the middle of the
// screen, drawn over whatever the screen shows; it neither clears nor restores
// what lies under it, and leaves its frame on the screen when it returns.
#pragma once

#include <cstdint>
#include <string_view>

constexpr int16_t kYes = 0;
constexpr int16_t kNo = 1;
constexpr int16_t kQuit = 2;

// "y", "n", "q" and ESC answer at once; "4" and "6" move the yellow marker left
// and right, wrapping round; Enter and "5" answer what is marked (YES at first).
// The question shows in 37 bytes, cut or filled with blanks. A window of fewer
// than the dialog's 11 rows shows the notice "画面の高さを11行以上にしてください" in
// its place, and the keys wait until the window is high enough.
int16_t confirm(std::string_view question);
