// The reply files that hold text the user may still want: one an earlier reply
// left, moved aside before a new reply writes the reply file, and the reply file
// itself while a reply runs, which stays on disk when the program ends in the
// middle of it. Every end of the program names those that still hold text.
#pragma once

#include <string>
#include <string_view>

// "返信の文章は FILE に残っています", around the file's path.
inline constexpr std::string_view kTextIsIn = "\x95\xD4\x90M\x82\xCC\x95\xB6\x8F\xCD\x82\xCD ";
inline constexpr std::string_view kKeptThere = " \x82\xC9\x8E" "c\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";

// Clears the reply file's path for a reply file made anew. One that holds text
// goes to the first free numbered name beside it (FILE.1, FILE.2, ...), so that
// nothing the user wrote is ever emptied, and so does a symbolic link, itself and
// not where it leads; an empty one is deleted. Anything else (a directory, a
// FIFO) stays, for the making of the new file to refuse. False when what is
// there cannot be moved or deleted: a file with text is then noted as kept where
// it is.
bool set_reply_aside(const std::string& path);

// The reply file is about to be written: if the program ends before the reply is
// done, its text is named.
void note_reply_file(const std::string& path);
// A message that ends the program names the file already.
void forget_reply_file(const std::string& path);

// One row for each noted file that still holds text, from the cursor on; the
// first on a new row when `after_text`. The program's last words.
void say_kept_replies(bool after_text);
