#include "index/log_format.h"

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

// The first byte of `text` from `from` on that `in_set` takes, or npos.
template <typename InSet>
size_t find_any(std::string_view text, const InSet& in_set, size_t from = 0) {
  for (size_t i = from; i < text.size(); ++i) {
    if (in_set(text[i])) return i;
  }
  return std::string_view::npos;
}

// The same backwards, from `from` down.
template <typename InSet>
size_t find_last_any(std::string_view text, const InSet& in_set, size_t from) {
  for (size_t i = from + 1; i-- > 0;) {
    if (in_set(text[i])) return i;
  }
  return std::string_view::npos;
}

bool starts_with(std::string_view line, std::string_view prefix) {
  return line.size() >= prefix.size() && std::memcmp(line.data(), prefix.data(), prefix.size()) == 0;
}

std::string_view without_line_feeds(std::string_view text) {
  while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  return text;
}

}  // namespace

bool is_separator(std::string_view line) {
  if (!starts_with(line, kSeparatorStart)) return false;
  // What no byte search finds, no search by characters finds either.
  bool parenthesis = std::memchr(line.data(), '(', line.size()) || std::memchr(line.data(), ')', line.size());
  if (!parenthesis && line.find(kInbox) == std::string_view::npos) return true;
  // A double-byte character is one unit, so its trail byte never matches.
  for (size_t i = 0; i < line.size();) {
    unsigned char c = static_cast<unsigned char>(line[i]);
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

bool ends_body(std::string_view line) { return starts_with(line, kBodyEnd); }

Separator parse_separator(std::string_view line) {
  Separator s{0, {}};
  size_t i = kSeparatorStart.size();
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  uint16_t value = 0;  // wraps as a 16-bit number does
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = static_cast<uint16_t>(value * 10 + (line[i] - '0'));
  }
  s.number = static_cast<int16_t>(negative ? static_cast<uint16_t>(-value) : value);

  size_t close = line.find('>', kSeparatorStart.size());
  if (close == std::string_view::npos || close + 2 > line.size()) return s;
  std::string_view rest = line.substr(close + 2);
  size_t end = find_any(rest, [](char c) { return c == ',' || c == '\n'; });
  s.group = rest.substr(0, end);
  return s;
}

bool is_cancel_marker(std::string_view line) { return starts_with(line, kCancelMarker); }

bool ends_header(std::string_view line) { return starts_with(line, "---"); }

Header header_field(std::string_view line, std::string_view& text) {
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

namespace {

// The bytes that bound an address before it and after it, as tables: every From
// line of a log goes through these loops.
struct ByteSet {
  bool has[256] = {};
  constexpr explicit ByteSet(std::string_view bytes) {
    for (char c : bytes) has[static_cast<unsigned char>(c)] = true;
  }
  bool operator()(char c) const { return has[static_cast<unsigned char>(c)]; }
};
constexpr ByteSet kBeforeAddress(" (\"<");
constexpr ByteSet kAfterAddress(") \">");

}  // namespace

std::string_view take_address(std::string_view from) {
  // An "@" is no lead byte, so the byte after it begins a character, and is a
  // lead byte exactly when it lies in the lead range.
  size_t at = 0;
  for (;; ++at) {
    at = from.find('@', at);
    if (at == std::string_view::npos) return {};
    if (at + 1 == from.size() || !is_lead_byte(static_cast<unsigned char>(from[at + 1]))) break;
  }
  size_t start = find_last_any(from, kBeforeAddress, at);
  start = start == std::string_view::npos ? 0 : start + 1;
  size_t end = find_any(from, kAfterAddress, start);
  return from.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}
