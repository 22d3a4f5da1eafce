#include "settings/settings.h"

#include <string_view>

#include "platform/file.h"
#include "text/sjis.h"

Settings settings;
int16_t vsize = 23;
uint16_t thread = 0;

namespace {

constexpr int16_t kDefaultVsize = 23;

struct TextKey {
  std::string_view name;
  std::string Settings::*field;
  size_t capacity;
};

constexpr TextKey kTextKeys[] = {
    {"editor", &Settings::editor, 15},     {"padfile", &Settings::padfile, 128},
    {"tempfile", &Settings::tempfile, 128}, {"quote", &Settings::quote, 5},
    {"fol_fwd", &Settings::fol_fwd, 256},  {"fol_in", &Settings::fol_in, 256},
    {"fol_back", &Settings::fol_back, 256}, {"rpl_fwd", &Settings::rpl_fwd, 256},
    {"rpl_in", &Settings::rpl_in, 256},    {"rpl_back", &Settings::rpl_back, 256},
};

char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool equals_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (lower_ascii(a[i]) != lower_ascii(b[i])) return false;
  }
  return true;
}

// Drops every double quote, and the blanks and tabs outside quotes. The quote
// state is the caller's, since an open quote runs on into the following lines.
size_t compact(std::string_view line, bool& inside_quotes, char* out) {
  size_t n = 0;
  for (char c : line) {
    if (c == '"') {
      inside_quotes = !inside_quotes;
    } else if (inside_quotes || (c != ' ' && c != '\t')) {
      out[n++] = c;
    }
  }
  return n;
}

// Decimal with an optional sign, digits up to the first other byte. The result
// wraps into 16 bits, as the value is kept there and no bounds apply.
int16_t parse_vsize(std::string_view value) {
  size_t at = 0;
  bool negative = false;
  if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
  uint16_t number = 0;
  for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
    number = static_cast<uint16_t>(number * 10 + (value[at] - '0'));
  }
  if (negative) number = static_cast<uint16_t>(-number);
  return static_cast<int16_t>(number);
}

void apply_setting(Settings& record, std::string_view key, std::string_view value) {
  for (const TextKey& text_key : kTextKeys) {
    if (key == text_key.name) {
      record.*text_key.field = fit_field(value, text_key.capacity);
      return;
    }
  }
  if (key == "vsize") {
    vsize = parse_vsize(value);
  } else if (key == "thread") {
    thread = equals_ignoring_case(value, "on") ? 1 : 0;
  } else if (key == "ambiguous") {
    record.ambiguous = equals_ignoring_case(value, "narrow") ? Ambiguous::narrow
                       : equals_ignoring_case(value, "wide") ? Ambiguous::wide
                                                              : Ambiguous::automatic;
  } else if (key == "logcode") {
    record.logcode = equals_ignoring_case(value, "sjis")   ? LogCodeSetting::sjis
                     : equals_ignoring_case(value, "euc")  ? LogCodeSetting::euc
                     : equals_ignoring_case(value, "jis")  ? LogCodeSetting::jis
                     : equals_ignoring_case(value, "utf8") ? LogCodeSetting::utf8
                                                           : LogCodeSetting::automatic;
  }
}

// One word for /bin/sh whatever the path holds: blanks, quotes and $(...) reach
// the editor as bytes of its argument.
std::string shell_word(std::string_view path) {
  std::string word = "'";
  for (char c : path) {
    if (c == '\'') {
      word += "'\\''";
    } else {
      word += c;
    }
  }
  word += '\'';
  return word;
}

// The editor is taken as written, since running it as the user wrote it is the
// point; the path stays with its slashes, which are the separators here.
std::string editor_command(std::string_view path) {
  return settings.editor + " " + shell_word(path);
}

}  // namespace

std::string settings_path(const std::string& program_path) {
  size_t slash = program_path.rfind('/');
  return (slash == std::string::npos ? std::string() : program_path.substr(0, slash)) + "/zeb.cfg";
}

void load_settings(Settings& record, const std::string& program_path) {
  record = Settings{};
  vsize = kDefaultVsize;
  File file;
  // A FIFO or a device would be waited on, or read without end, before the first
  // screen: only a plain file is read, anything else is no settings file.
  if (!file.open(settings_path(program_path), "r", {.regular_only = true})) return;

  char line[kLineMax + 1];
  char compacted[kLineMax + 1];
  bool inside_quotes = false;
  // A read error ends the file just as its end does; what was read stands.
  while (size_t got = file.read_line(line, kLineMax)) {
    std::string_view text(line, got);
    // The line is a text: what follows a NUL byte is not part of it.
    text = text.substr(0, text.find('\0'));
    // Only lines with "=" are compacted, so a quote on any other line is no quote.
    if (text.find('=') == std::string_view::npos) continue;
    std::string_view setting(compacted, compact(text, inside_quotes, compacted));
    if (setting.starts_with('#')) continue;

    size_t equals = setting.find('=');
    for (size_t i = 0; i < equals; ++i) compacted[i] = lower_ascii(compacted[i]);
    std::string_view value = setting.substr(equals + 1);
    apply_setting(record, setting.substr(0, equals), value.substr(0, value.find('\n')));
  }
}

std::string get_setting(int number, const std::string& program_path) {
  switch (number) {
    case setting::load: load_settings(settings, program_path); return {};
    case setting::editor: return settings.editor;
    case setting::padfile: return settings.padfile;
    case setting::tempfile: return settings.tempfile;
    case setting::edit_padfile: return editor_command(settings.padfile);
    case setting::edit_tempfile: return editor_command(settings.tempfile);
    case setting::quote: return settings.quote;
    case setting::fol_fwd: return settings.fol_fwd;
    case setting::fol_in: return settings.fol_in;
    case setting::fol_back: return settings.fol_back;
    case setting::rpl_fwd: return settings.rpl_fwd;
    case setting::rpl_in: return settings.rpl_in;
    case setting::rpl_back: return settings.rpl_back;
    default: return {};
  }
}
