// The program's entry: the banner, the settings, indexing the log, the screens,
// and on the way out the index files deleted and the screen cleared.
#include <string>

#include "driver/usage.h"
#include "index/group_articles.h"
#include "index/scan_log.h"
#include "platform/console.h"
#include "platform/file.h"
#include "platform/program_path.h"
#include "screens/newsgroup_menu.h"
#include "screens/terminal.h"
#include "settings/settings.h"

namespace {

constexpr const char* kBanner = "PELICOM Netnews LOG-Viewer 'ZEB' Version0.01\n";

}  // namespace

int main(int argc, char** argv) {
  if (answer_usage(argc, argv, kBanner)) return 0;
  console_init();
  console_write(kBanner);
  get_setting(0, program_path(argc > 0 ? argv[0] : nullptr));
  std::string log_path = argc > 1 ? argv[1] : "";

  int status = 0;
  bool interrupted = false;
  try {
    scan_log(log_path);
    group_articles();
    start_screens();
    newsgroup_menu(log_path);
  } catch (const EndRequest& end) {
    // Unwinding has closed every file the phases had open.
    status = end.status;
    interrupted = true;
  }
  remove_file(kArticleIndexFile);
  remove_file(kGroupListFile);
  if (interrupted) remove_file(kScratchIndexFile);
  clear_screen();
  console_restore();
  return status;
}
