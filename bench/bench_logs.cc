/*
 * Makes the benchmark's input files by running outside commands, keeps them on disk between runs,
 * and does the plain file work around the measures. make_log and make_form each hand made_once a
 * callback, and it runs only when no finished file is found. A command that fails ends the program
 * through die, before its output can be renamed into place.
 */
#include "bench/bench_logs.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "bench/bench_note.h"
#include "bench/child_process.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kMakeLog = ZEB_BENCH_MAKE_LOG;

bool any_written = false;

// With no stamp the extraction fails and the answer is false. Only the lengths are compared, not
// the contents, so after changing what a command writes, delete the old log to have it made again.
bool is_made(const fs::path& log) {
  std::error_code error;
  uintmax_t size = fs::file_size(log, error);
  if (error) return false;
  std::ifstream stamp(log.string() + ".size");
  uintmax_t stamped = 0;
  return static_cast<bool>(stamp >> stamped) && stamped == size;
}

void stamp_made(const fs::path& log) { std::ofstream(log.string() + ".size") << fs::file_size(log) << '\n'; }

// `command` writes `made`, from `in` to `out` or on its own.
void run_to_make(const std::vector<std::string>& command, const fs::path& in, const fs::path& out,
                 const fs::path& made) {
  Child child = start_command(command, in, out, ".", Setting{});
  // A command that could not be started ends with status 127, so it is caught here like one that
  // failed by itself.
  if (reap(child.pid, child.started, command[0].c_str()).status != 0)
    die("%s could not write %s", fs::path(command[0]).filename().c_str(), made.c_str());
}

}  // namespace

bool wrote_logs() { return any_written; }

fs::path made_once(const fs::path& log, const std::function<void(const fs::path& temporary)>& write) {
  if (is_made(log)) return log;
  note("writing %s", log.filename().c_str());
  any_written = true;
  fs::path temporary = log.string() + ".tmp";
  write(temporary);
  // The order matters: the final name appears only once the write is complete, and the stamp only
  // after that. A run cut off between the two steps costs at worst one more writing.
  fs::rename(temporary, log);
  stamp_made(log);
  return log;
}

fs::path make_log(const fs::path& dir, const LogShape& shape) {
  // The name holds what made the log, so that small and full logs lie side by side.
  std::string name = "a" + std::to_string(shape.articles) + "-g" + std::to_string(shape.groups) + "-b" +
                     std::to_string(shape.bytes) + (shape.long_lines ? "-long" : "");
  if (shape.big_group != 0) name += "-big" + std::to_string(shape.big_group);
  // kSmallMainLog, for example, gives a2000-g100-b1048576.log.
  return made_once(dir / (name + ".log"), [&](const fs::path& temporary) {
    std::vector<std::string> command = {kMakeLog, "--articles", std::to_string(shape.articles), "--groups",
                                        std::to_string(shape.groups), "--bytes", std::to_string(shape.bytes)};
    if (shape.long_lines) command.push_back("--long-lines");
    if (shape.big_group != 0) {
      command.push_back("--big-group");
      command.push_back(std::to_string(shape.big_group));
    }
    command.push_back(temporary.string());
    // The command gets the path as its last argument, so its standard streams go unused; in
    // make_form the output stream is itself the temporary file.
    run_to_make(command, "/dev/null", "/dev/null", temporary);
  });
}

fs::path make_form(const fs::path& log, std::string_view suffix, const std::vector<std::string>& command) {
  return made_once(log.string() + std::string(suffix),
                   [&](const fs::path& temporary) { run_to_make(command, log, temporary, temporary); });
}

void write_file(const fs::path& file, std::string_view bytes) {
  std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // The stream above is a temporary object, closed at the end of its statement, so its buffer has
  // been flushed before the size is checked.
  if (fs::file_size(file) != bytes.size()) die("could not write %s", file.c_str());
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A file that did not open has failbit set without eofbit and ends the run here; an empty file
  // gives an empty string.
  if (!in.good() && !in.eof()) die("cannot read %s", file.c_str());
  return bytes;
}

void warm(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) die("cannot read %s: %s", file.c_str(), std::strerror(errno));
  std::vector<char> buffer(256 << 10);
  // The bytes are dropped, since reading them is what brings the pages into the cache.
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

double cached_share(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) die("cannot read %s: %s", file.c_str(), std::strerror(errno));
  size_t size = fs::file_size(file);
  size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up, so that a partly filled last page counts: with 4096-byte pages, 4097 bytes make 2.
  size_t pages = (size + page - 1) / page;
  double share = 1;
  // mmap refuses a length of zero, so an empty file skips the mapping and counts as wholly cached.
  if (pages != 0) {
    // Mapped only to ask which pages are in memory: nothing is read through it.
    void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) die("cannot map %s: %s", file.c_str(), std::strerror(errno));
    std::vector<unsigned char> in_memory(pages);
    if (mincore(map, size, in_memory.data()) != 0) die("mincore on %s: %s", file.c_str(), std::strerror(errno));
    size_t cached = 0;
    // Only the lowest bit of each mincore byte says whether the page is resident; 3 such pages of
    // 4 give a share of 0.75.
    for (unsigned char page_state : in_memory) cached += page_state & 1;
    share = static_cast<double>(cached) / static_cast<double>(pages);
    munmap(map, size);
  }
  ::close(fd);
  return share;
}
