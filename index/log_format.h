// The log's format, one line at a time, as the scanner reads it: separator lines, the
// header lines it takes, the cancel marker and the mail address in a From text.
// Each works on one line read from the log (at most 255 bytes, its line feed kept
// or not), taken as a C text: the caller cuts it at its first NUL.
#pragma once

#include <cstdint>
#include <string_view>

// A separator line opens an article: "=== <" at its start, and neither a
// parenthesis nor "> inbox," anywhere in it, searched character by character.
bool is_separator(std::string_view line);

// A line whose first four bytes are "=== " ends an article's body.
bool ends_body(std::string_view line);

// The article number after "=== <" (blanks and tabs skipped, a sign allowed,
// kept in 16 bits) and the newsgroup name after "> ", up to "," or the line end.
struct Separator {
  int16_t number;
  std::string_view group;  // empty without a ">" or when the line ends right after it
};
Separator parse_separator(std::string_view line);

bool is_cancel_marker(std::string_view line);
bool ends_header(std::string_view line);

enum class Header { none, subject, message_id, from };
// Which taken header the line is, and its text with line feeds left out.
Header header_field(std::string_view line, std::string_view& text);

// The mail address in a From text: around the first "@" that no lead byte
// follows, bounded by blanks, parentheses, double quotes and angle brackets.
// Empty when no "@" qualifies.
std::string_view take_address(std::string_view from);
