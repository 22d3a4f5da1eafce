/*
 * Recognises and cuts single log lines without copying: a group, header text or address that comes
 * out is a view into the caller's line and lasts no longer than it. Functions that look beyond a
 * fixed prefix first cut the line at its first NUL. Nothing is kept between calls, but
 * parse_separator does not check the prefix itself, so is_separator should have accepted the line
 * first. Those two walks that respect double-byte characters, in is_separator and take_address,
 * use the lead and trail tests of text/sjis.h.
 */
#include "index/log_lines.h"

#include <cstring>

#include "text/sjis.h"

namespace {

constexpr std::string_view kSeparatorStart = "=== <";
constexpr std::string_view kBodyEnd = "=== ";
constexpr std::string_view kInbox = "> inbox,";
// "※キャンセル"
constexpr std::string_view kCancelMarker = "\x81\xA6\x83L\x83\x83\x83\x93\x83Z\x83\x8B";
constexpr std::string_view kSubject = "Subject: ";
constexpr std::string_view kMessageId = "Message-Id:   ";
constexpr std::string_view kFrom = "From:    ";

// The line as a C text: up to its first NUL.
std::string_view c_text(std::string_view line) {
  if (const void* nul = std::memchr(line.data(), 0, line.size())) {
    return line.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - line.data()));
  }
  return line;
}

bool starts_with(std::string_view line, std::string_view prefix) {
  // The size is compared first so that memcmp never reads past the end of a short line.
  return line.size() >= prefix.size() && std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view without_line_feeds(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_separator(std::string_view line) {
  line = c_text(line);
  if (!starts_with(line, kSeparatorStart)) return false;
  // A double-byte character is one unit, so its trail byte never matches.
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
    // A lead byte that ends the line has no partner and is examined as a single byte.
    if (is_lead_byte(c) && i + 1 < line.size()) {
      i += 2;
      continue;
    }
    if (c == '(' || c == ')') return false;
    if (starts_with(line.substr(i), kInbox)) return false;
    ++i;
  }
  return true;
}

// No cut at a NUL is needed: the prefix holds none, so a NUL among the first four bytes fails the
// compare.
bool ends_body(std::string_view line) { return starts_with(line, kBodyEnd); }

Separator parse_separator(std::string_view line) {
  line = c_text(line);
  Separator s{0, {}};
  size_t i = kSeparatorStart.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  uint16_t value = 0;  // wraps as a 16-bit number does
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    // The product is computed as int, at most 65535 * 10 + 9, so it cannot overflow before the
    // cast reduces it.
    value = static_cast<uint16_t>(value * 10 + (line[i] - '0'));
  }
  s.number = static_cast<int16_t>(negative ? static_cast<uint16_t>(-value) : value);

  // The search starts after the prefix, not after the digits, so "=== <x> g" gives number 0 and
  // still finds its group.
  size_t close = line.find('>', kSeparatorStart.size());
  // With ">" as the last byte, close + 2 lies past the end and substr would throw. In "=== <7>"
  // close is 6 and the size 7, so the group stays empty.
  if (close == std::string_view::npos || close + 2 > line.size()) return s;
  std::string_view rest = line.substr(close + 2);
  size_t end = rest.find_first_of(",\n");
  s.group = rest.substr(0, end);
  return s;
}

bool is_cancel_marker(std::string_view line) { return starts_with(line, kCancelMarker); }

bool ends_header(std::string_view line) { return starts_with(line, "---"); }

Header header_field(std::string_view line, std::string_view& text) {
  line = c_text(line);
  Header kind = Header::none;
  size_t skip = 0;
  if (starts_with(line, kSubject)) {
    kind = Header::subject;
    skip = kSubject.size();
  } else if (starts_with(line, kMessageId)) {
    kind = Header::message_id;
    skip = kMessageId.size();
  } else if (starts_with(line, kFrom)) {
    kind = Header::from;
    skip = kFrom.size();
  }
  if (kind != Header::none) text = without_line_feeds(line.substr(skip));
  return kind;
}

std::string_view take_address(std::string_view from) {
  from = c_text(from);
  // One walk gives the class of every byte, so each "@" is judged by its follower.
  int previous = 0;
  size_t at = std::string_view::npos;
  for (size_t i = 0; i < from.size() && at == std::string_view::npos; ++i) {
    unsigned char c = static_cast<unsigned char>(from[i]);
    // Classes: 0 a single byte, 1 a lead, 2 its trail, -1 a byte after a lead that cannot be its
    // trail. After 2 or -1 the next byte starts afresh.
    int type = previous == 1 ? (is_trail_byte(c) ? 2 : -1) : (is_lead_byte(c) ? 1 : 0);
    // An "@" is judged one step late, when its follower's class is known, so one in last place is
    // left to the check after the loop.
    if (i > 0 && from[i - 1] == '@' && type != 1) at = i - 1;
    previous = type;
  }
  if (at == std::string_view::npos) {
    if (from.empty() || from.back() != '@') return {};
    at = from.size() - 1;  // an "@" at the very end qualifies
  }
  size_t start = from.find_last_of(" (\"<", at);
  start = start == std::string_view::npos ? 0 : start + 1;
  // For "<a@b>c" the "@" is at 2, start becomes 1 and end 4, which leaves the three bytes "a@b".
  size_t end = from.find_first_of(") \">", start);
  return from.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}
