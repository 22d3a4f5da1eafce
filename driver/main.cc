// The program's entry: the banner, the settings, indexing the log, the screens,
// and on the way out the index files deleted and the screen cleared.
#include <optional>
#include <string>
#include <string_view>

#include "driver/usage.h"
#include "index/group_articles.h"
#include "index/index_files.h"
#include "logs/log_source.h"
#include "index/scan_log.h"
#include "platform/console.h"
#include "platform/directory_lock.h"
#include "platform/fatal.h"
#include "platform/program_path.h"
#include "replies/kept_replies.h"
#include "screens/newsgroup_menu.h"
#include "terminal/terminal.h"
#include "settings/settings.h"

namespace {

constexpr const char* kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";
// "このディレクトリは別のzebが使っています。別のディレクトリで起動してください。\n"
constexpr std::string_view kDirectoryInUse =
    "\x82\xB1\x82\xCC\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xCD\x95\xCA\x82\xCCzeb\x82\xAA\x8Eg"
    "\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "B\x95\xCA\x82\xCC\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83"
    "\x8A\x82\xC5\x8BN\x93\xAE\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";
// "このディレクトリは読めません。読めるディレクトリで起動してください。\n"
constexpr std::string_view kDirectoryUnreadable =
    "\x82\xB1\x82\xCC\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xCD\x93\xC7\x82\xDF\x82\xDC\x82\xB9"
    "\x82\xF1\x81" "B\x93\xC7\x82\xDF\x82\xE9\x83" "f\x83" "B\x83\x8C\x83N\x83g\x83\x8A\x82\xC5\x8BN\x93\xAE"
    "\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B\n";

// The code `logcode` forces on the log; none for auto, where the log tells it.
std::optional<LogCode> forced_code(LogCodeSetting setting) {
  switch (setting) {
    case LogCodeSetting::sjis: return LogCode::sjis;
    case LogCodeSetting::euc: return LogCode::euc;
    case LogCodeSetting::jis: return LogCode::jis;
    case LogCodeSetting::utf8: return LogCode::utf8;
    case LogCodeSetting::automatic: break;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_usage(argc, argv, kBanner)) return 0;
  console_init(console_key_terminal(), 1);
  // Raw keys from the start: a key typed while the log is indexed arrives as the
  // key it is, unechoed, Enter as Enter, for the screen it was meant for.
  console_start();
  console_write(kBanner);
  get_setting(setting::load, program_path(argc > 0 ? argv[0] : nullptr));
  // However zeb ends, the user learns where reply text it kept lies.
  set_last_words(say_kept_replies);
  open_edit_notes();
  std::string log_path = argc > 1 ? argv[1] : "";

  int status = 0;
  std::string_view farewell;
  {
    // The index files have fixed names in the current directory: a second zeb
    // there would write over this one's.
    DirectoryLock lock;
    if (lock.held_elsewhere()) fatal_end(kDirectoryInUse);
    if (lock.unreadable()) fatal_end(kDirectoryUnreadable);
    IndexFiles files;
    try {
      LogSource log(log_path, forced_code(settings.logcode));
      // The records are in memory only until the grouping pass has written them.
      files = group_articles(scan_log(log));
      start_screens();
      newsgroup_menu(log, files);
    } catch (const EndRequest& end) {
      // Unwinding has closed every file the phases had open; the scanner removes
      // the index files it made when a signal ends it.
      status = end.status;
      farewell = end.message;
    }
    remove_index_files(files);
  }
  // Without a terminal to read keys from no screen was drawn, and the output may
  // be a file: the message goes there as it is.
  if (console_has_terminal()) clear_screen();
  console_write(farewell);
  say_kept_replies(false);
  console_restore();
  return status;
}
