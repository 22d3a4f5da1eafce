// Any bytes as zeb.cfg. Every text setting must fit its field with its NUL, hold
// no NUL of its own, and be the value the line gives, cut, when it is too long,
// only where a double-byte character ends. The value each line gives is worked
// out here from the file format as written down for the user (lines of at most
// 255 bytes, double quotes switching blanks on across lines, "#" comments, keys
// in any case, the last line winning; ambiguous and logcode words in any case).
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "tests/file_bytes.h"
#include "tests/shown_bytes.h"
#include "text/sjis.h"

namespace {

struct Expected {
  std::map<std::string, std::string> texts;  // uncut, by lower-case key
  int16_t vsize = 23;
  uint16_t thread = 0;
  Ambiguous ambiguous = Ambiguous::automatic;
  LogCodeSetting logcode = LogCodeSetting::automatic;
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + ('a' - 'A'));
  }
  return out;
}

int16_t number_of(std::string_view value) {
  int sign = 1;
  size_t i = 0;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) sign = value[i++] == '-' ? -1 : 1;
  uint32_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) n = (n * 10 + (value[i] - '0')) & 0xFFFF;
  return static_cast<int16_t>(static_cast<uint16_t>(sign * static_cast<int32_t>(n)));
}

const char* const kTextKeys[] = {"editor", "padfile", "tempfile", "quote", "fol_fwd",
                                 "fol_in", "fol_back", "rpl_fwd", "rpl_in", "rpl_back"};

Expected expected_from(const std::string& path) {
  Expected want;
  File file;
  if (!file.open(path, "r")) return want;
  char line[256];
  bool quoted = false;
  while (size_t n = file.read_line(line, 255)) {
    std::string_view text(line, n);
    text = text.substr(0, text.find('\0'));
    if (text.find('=') == std::string_view::npos) continue;
    std::string kept;
    for (char c : text) {
      if (c == '"') quoted = !quoted;
      else if (quoted || (c != ' ' && c != '\t')) kept += c;
    }
    if (kept[0] == '#') continue;
    size_t equals = kept.find('=');
    std::string key = lower(std::string_view(kept).substr(0, equals));
    std::string value = kept.substr(equals + 1);
    value = value.substr(0, value.find('\n'));
    if (key == "vsize") want.vsize = number_of(value);
    else if (key == "thread") want.thread = lower(value) == "on";
    else if (key == "ambiguous") {
      want.ambiguous = lower(value) == "narrow" ? Ambiguous::narrow
                       : lower(value) == "wide" ? Ambiguous::wide
                                                : Ambiguous::automatic;
    }
    else if (key == "logcode") {
      std::string code = lower(value);
      want.logcode = code == "sjis"   ? LogCodeSetting::sjis
                     : code == "euc"  ? LogCodeSetting::euc
                     : code == "jis"  ? LogCodeSetting::jis
                     : code == "utf8" ? LogCodeSetting::utf8
                                      : LogCodeSetting::automatic;
    }
    else want.texts[key] = value;
  }
  return want;
}

void check_text(const char* key, const std::string& got, size_t capacity, const Expected& want) {
  auto found = want.texts.find(key);
  std::string value = found == want.texts.end() ? "" : found->second;
  std::string where = std::string(key) + " = " + shown_bytes(got) + ", from " + shown_bytes(value);
  FUZZ_CHECK(got.size() < capacity, where);
  FUZZ_CHECK(got.find('\0') == std::string::npos, where);
  FUZZ_CHECK(std::string_view(value).starts_with(got), where);
  if (value.size() < capacity) {
    FUZZ_CHECK(got == value, where);
  } else {
    // Cut: as long as fits, less a lead byte whose trail would not fit.
    FUZZ_CHECK(got.size() + 2 >= capacity, where);
    FUZZ_CHECK(byte_type_at(value, got.size()) != 2, where + ": a character cut in two");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  fuzz_enter_scratch_directory(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  write_bytes("zeb.cfg", std::string_view(reinterpret_cast<const char*>(data), size));
  Expected want = expected_from("zeb.cfg");
  thread = 0;
  Settings record{.editor = "stale"};
  load_settings(record, "./zeb");

  const std::string* fields[] = {&record.editor,  &record.padfile, &record.tempfile, &record.quote,
                                 &record.fol_fwd, &record.fol_in,  &record.fol_back, &record.rpl_fwd,
                                 &record.rpl_in,  &record.rpl_back};
  const size_t capacities[] = {15, 128, 128, 5, 256, 256, 256, 256, 256, 256};
  for (size_t i = 0; i < std::size(fields); ++i) check_text(kTextKeys[i], *fields[i], capacities[i], want);
  FUZZ_CHECK(vsize == want.vsize, "vsize " + std::to_string(vsize) + ", from the file " + std::to_string(want.vsize));
  FUZZ_CHECK(thread == want.thread, "thread " + std::to_string(thread));
  FUZZ_CHECK(record.ambiguous == want.ambiguous,
             "ambiguous " + std::to_string(static_cast<int>(record.ambiguous)));
  FUZZ_CHECK(record.logcode == want.logcode, "logcode " + std::to_string(static_cast<int>(record.logcode)));

  // The command texts are built from the fields; they must stand up to any.
  settings = record;
  (void)get_setting(5);
  (void)get_setting(6);
  return 0;
}
