#include "settings/settings.h"

Settings settings;
int16_t vsize = 23;
uint16_t thread = 0;

std::string settings_path(const std::string& program_path) {
  size_t slash = program_path.rfind('/');
  return (slash == std::string::npos ? std::string() : program_path.substr(0, slash)) + "/zeb.cfg";
}

void load_settings(Settings& record, const std::string&) {
  record = Settings{};
  vsize = 23;
}

std::string get_setting(int number, const std::string& program_path) {
  if (number == 0) load_settings(settings, program_path);
  return {};
}
