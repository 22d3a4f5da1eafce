/*
 * Gives a fuzz target its surroundings: a throwaway directory, a silent console, inputs grown into
 * large logs, and an abort on a broken property. Entering the directory follows a fixed order:
 * relative paths in the arguments are made absolute, the process changes directory, and the
 * removal is registered for exit.
 */
#include "fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/console.h"

namespace {

std::string& scratch_path() {
  static std::string path;
  return path;
}

// Only the files the targets make lie there: no subdirectories.
void remove_scratch_directory() {
  const std::string& path = scratch_path();
  if (path.empty()) return;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      unlink((path + "/" + entry->d_name).c_str());
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

}  // namespace

void fuzz_enter_scratch_directory(int* argc, char*** argv) {
  std::string here = std::filesystem::current_path().string() + "/";
  // Kept for the process's life: libFuzzer goes on reading them.
  static std::vector<std::string> arguments;
  static std::vector<char*> pointers;
  bool prefix_given = false;
  for (int i = 0; i < *argc; ++i) {
    std::string argument = (*argv)[i];
    size_t equals = argument.find('=');
    std::string flag = equals == std::string::npos ? argument : argument.substr(0, equals + 1);
    if (flag == "-artifact_prefix=" || flag == "-exact_artifact_path=" || flag == "-dict=") {
      prefix_given = prefix_given || flag != "-dict=";
      // Started in /w, "-dict=words" becomes "-dict=/w/words"; an absolute or empty value stays as
      // it is.
      if (argument.size() > flag.size() && argument[flag.size()] != '/') argument.insert(flag.size(), here);
    } else if (i > 0 && !argument.empty() && argument[0] != '-' && argument[0] != '/') {
      argument.insert(0, here);
    }
    arguments.push_back(argument);
  }
  if (!prefix_given) arguments.push_back("-artifact_prefix=" + here);
  // Pointers are taken only once the list is complete, since a push_back that reallocates would
  // leave earlier ones dangling.
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zeb-fuzz-XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so pattern then names the new directory.
  if (!mkdtemp(pattern.data()) || chdir(pattern.c_str()) != 0) {
    std::perror("zeb fuzz: scratch directory");
    std::abort();
  }
  // Setting the path before atexit also constructs the static string first, so it is destroyed
  // only after the handler has used it.
  scratch_path() = pattern;
  std::atexit(remove_scratch_directory);
}

void fuzz_quiet_console() {
  // Stays open for the process's life: the console writes to it until the end.
  int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  console_init(-1, null);
}

std::string fuzz_log_text(std::string_view input) {
  if (input.size() < 3 || input[0] != '\xFF' || input[1] != '\xFF') return std::string(input);
  size_t filler = static_cast<unsigned char>(input[2]) * size_t{1024};
  std::string log;
  log.reserve(filler + input.size());
  // Lines of 16 bytes, some with CR LF.
  while (log.size() + 16 <= filler) log += log.size() % 48 == 0 ? "Path: a!b!c!d\r\n" : "Saved by zeb .\n";
  // Dots bring the filler to exactly N KiB: for N = 1, 68 lines make 1020 bytes and four dots
  // follow. They end without a newline, so the rest of the input continues their line.
  log.append(filler - log.size(), '.');
  log.append(input.substr(3));
  return log;
}

void fuzz_fail(const char* file, int line, const char* check, const std::string& detail) {
  std::fprintf(stderr, "\n%s:%d: broken: %s\n  %s\n", file, line, check, detail.c_str());
  std::abort();
}
