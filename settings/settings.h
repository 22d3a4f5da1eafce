// The user's settings, read once at start from zeb.cfg in the program's own
// directory. The texts (the editor, the files, the quote and the templates) are
// read through the numbered accessor, get_setting, which also loads the file and
// makes the editor's command lines; the typed settings (ambiguous, logcode) and
// vsize are read from the record and the variables below directly.
#pragma once

#include <cstdint>
#include <string>

// How the terminal draws the characters of East Asian ambiguous width (※ ○ →
// … α Д): asked of the terminal, one column as the C library counts them, or two,
// as terminals set for CJK widths draw them.
enum class Ambiguous : uint8_t { automatic, narrow, wide };

// The Japanese code of the log: told from its bytes, or the one the user names,
// for a log the telling gets wrong (one too short to tell, say).
enum class LogCodeSetting : uint8_t { automatic, sjis, euc, jis, utf8 };

// Each text holds at most its field's capacity less one byte (the capacities are
// part of the settings format: editor 15, padfile and tempfile 128, quote 5, each
// template 256); a longer value is cut at a character boundary. The braces let a
// record name only the fields it sets, Settings{.quote = "> "}, without warnings.
struct Settings {
  std::string editor{};
  std::string padfile{};
  std::string tempfile{};
  std::string quote{};
  std::string fol_fwd{}, fol_in{}, fol_back{};
  std::string rpl_fwd{}, rpl_in{}, rpl_back{};
  // "narrow" or "wide" in any case; any other value is "auto".
  Ambiguous ambiguous = Ambiguous::automatic;
  // "sjis", "euc", "jis" or "utf8" in any case; any other value is "auto".
  LogCodeSetting logcode = LogCodeSetting::automatic;

  bool operator==(const Settings&) const = default;
};

extern Settings settings;
// The last screen row the lists and the pager use; 23 unless zeb.cfg says.
extern int16_t vsize;
// Set from the "thread" key; nothing reads it.
extern uint16_t thread;

// The settings file's path: the program's directory and "zeb.cfg".
std::string settings_path(const std::string& program_path);

// Empties the record, sets vsize to 23 and reads the file; a missing file leaves
// the defaults.
void load_settings(Settings& record, const std::string& program_path);

// The numbers get_setting takes, named as the keys of zeb.cfg. The numbers are
// the accessor's own, so they stay as they are.
namespace setting {
inline constexpr int load = 0;
inline constexpr int editor = 1;
inline constexpr int padfile = 2;
inline constexpr int tempfile = 3;
inline constexpr int edit_padfile = 5;   // the command line that runs the editor on the PAD file
inline constexpr int edit_tempfile = 6;  // and on the reply file
inline constexpr int quote = 7;
inline constexpr int fol_fwd = 8;
inline constexpr int fol_in = 9;
inline constexpr int fol_back = 10;
inline constexpr int rpl_fwd = 11;
inline constexpr int rpl_in = 12;
inline constexpr int rpl_back = 13;
}  // namespace setting

// `load` loads the settings from beside the program and gives an empty text;
// `edit_padfile` and `edit_tempfile` give the command lines that run the editor
// on the PAD file and on the reply file, for /bin/sh -c: the editor as written, a
// blank and the path quoted as one word; the others give the fields. Any other
// number gives an empty text.
std::string get_setting(int number, const std::string& program_path = {});
