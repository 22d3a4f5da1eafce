// zeb_bench measures zeb on big generated logs and prints one report: how fast
// the log is indexed beside grep and wc, how long the first screen takes, how
// much memory both take at their peak, how long the first screen takes on the
// main log packed and in the other codes beside the packing's or the code's own
// tool alone, and on a twin of long Japanese lines beside grep, how indexing
// scales with the articles and the groups, and how long a page turn takes near
// the start and near the end of a long list and of a long article.
//
//   zeb_bench [--small] [--runs R] [--reference ZEB] [DATA_DIR]
//
// --reference runs another build of zeb (today's, say) on the main log beside
// this one, in both settings, so that the two compare under the same conditions.
//
// Every figure is a whole process (or a key and the screen it brings) timed from
// outside with the monotonic clock, R times after one uncounted run, and the
// median reported. On the main log grep, wc, index_log and zeb each run in two
// settings side by side: free to use every CPU this benchmark may use, and
// pinned to CPUs 0 and 1 as `taskset -c 0,1` pins them (to the first two it may
// use if those are not both open to it, to the one if there is one), for zeb has
// to be quick on a two-core machine too. The pinning is done in the child before
// exec; the benchmark itself, like the terminal around a reader's zeb, stays
// unpinned. The scaling and the page turns run on all CPUs. The logs are made once by make_log in DATA_DIR (bench-data in
// the build directory unless given) and kept for the next run. --small is the
// quick run for CI on small logs. The targets are printed beside the figures for
// information only: the exit status says whether the benchmark ran, never
// whether zeb was fast enough.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The programs under test, placed by the build.
constexpr const char* kMakeLog = ZEB_BENCH_MAKE_LOG;
constexpr const char* kIndexLog = ZEB_BENCH_INDEX_LOG;
constexpr const char* kZeb = ZEB_BENCH_ZEB;
constexpr const char* kDefaultDataDir = ZEB_BENCH_DATA;

// zeb's screens on a 24-row terminal with the default vsize of 23: rows 2 to 23
// hold a page, 22 lines or rows.
constexpr int kRows = 24;
constexpr int kColumns = 80;
constexpr uint64_t kPageRows = 22;

// What the screens write last when a page is complete. A list page ends with
// its highlighted line; a list line is highlighted as "ESC[row;1H ESC[7m text
// ESC[m". A pager page ends with row 23, and every body line of the long article
// ends with '#', which nothing else on its pages holds.
struct Mark {
  std::string_view first;
  std::string_view then;  // after the last `first`
};
constexpr Mark kTopHighlight{"\x1b[2;1H\x1b[7m", "\x1b[m"};
constexpr Mark kBottomHighlight{"\x1b[23;1H\x1b[7m", "\x1b[m"};
constexpr Mark kPagerBottom{"\x1b[23;1H", "#"};

// No step of a run should take this long; past it the benchmark gives up, well
// before the CI's own time limit in the small run.
int patience_seconds = 300;

pid_t live_child = -1;  // killed when the benchmark gives up with it running

// Whether this run wrote a log, so that the report can warn of what follows: the
// system is still writing the new files back, and the first runs are slow.
bool wrote_logs = false;

void vnote(const char* format, va_list args) {
  std::fputs("zeb_bench: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

[[noreturn]] void die(const char* format, ...) {
  if (live_child > 0) {
    kill(live_child, SIGKILL);
    waitpid(live_child, nullptr, 0);
  }
  va_list args;
  va_start(args, format);
  vnote(format, args);
  va_end(args);
  std::exit(1);
}

void note(const char* format, ...) {
  va_list args;
  va_start(args, format);
  vnote(format, args);
  va_end(args);
}

double now() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

// 65535 as "65,535".
std::string grouped(uint64_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

double mib(long kib) { return static_cast<double>(kib) / 1024.0; }

// ---- What to measure ---------------------------------------------------------

struct LogShape {
  uint64_t articles;
  uint64_t groups;
  uint64_t bytes;
  bool long_lines = false;  // make_log --long-lines
};

struct Plan {
  LogShape main;
  uint64_t scale_articles;            // the 1x log of the scaling by articles
  std::vector<uint64_t> scale_groups;  // the logs of the main size with these groups
  uint64_t list_articles;              // the one group of the list log
  uint64_t article_lines;              // the body of the long article
  uint64_t stretch_bytes;              // the 1x of the logs of one long stretch
  int runs;
};

// The main log is about as big as zeb takes: 65,535 articles, the most its index
// counts. The 8x log of the scaling by articles is about the main log.
Plan full_plan() { return {{65535, 1000, 100ull << 20}, 8191, {1, 100, 1000}, 10000, 30000, 16ull << 20, 7}; }
Plan small_plan() { return {{2000, 100, 1ull << 20}, 250, {1, 100, 1000}, 200, 300, 1ull << 20, 1}; }

// The scaling logs and the list log keep the main log's bytes per article, so
// that only the article count changes.
LogShape like_main(const Plan& plan, uint64_t articles, uint64_t groups) {
  return {articles, std::min(groups, articles), plan.main.bytes * articles / plan.main.articles};
}

struct Options {
  std::string data_dir = kDefaultDataDir;
  bool small = false;
  int runs = 0;  // 0: the plan's
  std::string reference;  // another zeb to run beside this one
};

Options parse_options(int argc, char** argv) {
  Options options;
  bool dir_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--small") {
      options.small = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      options.runs = std::atoi(argv[++i]);
      if (options.runs < 1) die("--runs wants a number of at least 1");
    } else if (arg == "--reference" && i + 1 < argc) {
      options.reference = fs::absolute(argv[++i]).string();
    } else if (!arg.empty() && arg[0] != '-' && !dir_given) {
      options.data_dir = argv[i];
      dir_given = true;
    } else {
      die("usage: zeb_bench [--small] [--runs R] [--reference ZEB] [DATA_DIR]");
    }
  }
  return options;
}

// ---- The logs ----------------------------------------------------------------

// A log is kept with a stamp of the size it was written at; a log without its
// stamp, or of another size, was cut short or changed and is written again.
bool is_made(const fs::path& log) {
  std::error_code error;
  uintmax_t size = fs::file_size(log, error);
  if (error) return false;
  std::ifstream stamp(log.string() + ".size");
  uintmax_t stamped = 0;
  return static_cast<bool>(stamp >> stamped) && stamped == size;
}

void stamp_made(const fs::path& log) {
  std::ofstream(log.string() + ".size") << fs::file_size(log) << '\n';
}

// A temporary name until the log is whole, so that an interrupted run leaves no
// log that looks finished.
fs::path unfinished(const fs::path& log) { return log.string() + ".tmp"; }

fs::path make_log(const fs::path& dir, const LogShape& shape) {
  // The name holds what made the log, so that small and full logs lie side by side.
  char name[96];
  std::snprintf(name, sizeof name, "a%llu-g%llu-b%llu%s.log", static_cast<unsigned long long>(shape.articles),
                static_cast<unsigned long long>(shape.groups), static_cast<unsigned long long>(shape.bytes),
                shape.long_lines ? "-long" : "");
  fs::path log = dir / name;
  if (is_made(log)) return log;
  note("writing %s", log.filename().c_str());
  wrote_logs = true;
  std::string articles = std::to_string(shape.articles), groups = std::to_string(shape.groups),
              bytes = std::to_string(shape.bytes), temporary = unfinished(log).string();
  pid_t pid = fork();
  if (pid == 0) {
    if (shape.long_lines)
      execl(kMakeLog, kMakeLog, "--articles", articles.c_str(), "--groups", groups.c_str(), "--bytes",
            bytes.c_str(), "--long-lines", temporary.c_str(), static_cast<char*>(nullptr));
    else
      execl(kMakeLog, kMakeLog, "--articles", articles.c_str(), "--groups", groups.c_str(), "--bytes",
            bytes.c_str(), temporary.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    die("make_log could not write %s", temporary.c_str());
  fs::rename(temporary, log);
  stamp_made(log);
  return log;
}

// One article of `lines` body lines in one group, for the pager: its lines are
// short enough never to wrap, and each ends with the '#' the page turns wait for.
fs::path make_article_log(const fs::path& dir, uint64_t lines) {
  fs::path log = dir / ("article-" + std::to_string(lines) + ".log");
  if (is_made(log)) return log;
  note("writing %s", log.filename().c_str());
  wrote_logs = true;
  std::string text =
      "=== <1> fj.big, 95/01/02 00:00:00\r\n"
      "From:    a@b\r\n"
      "Subject: big\r\n"
      "---\r\n";
  // "これは長い記事の本文の一行です。"
  constexpr std::string_view kBody =
      "\x82\xB1\x82\xEA\x82\xCD\x92\xB7\x82\xA2\x8B\x4C\x8E\x96\x82\xCC\x96\x7B\x95\xB6"
      "\x82\xCC\x88\xEA\x8D\x73\x82\xC5\x82\xB7\x81\x42";
  for (uint64_t i = 1; i <= lines; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%05llu ", static_cast<unsigned long long>(i));
    text += number;
    text += kBody;
    text += " line of the long article #\r\n";
  }
  fs::path temporary = unfinished(log);
  std::ofstream(temporary, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  if (fs::file_size(temporary) != text.size()) die("could not write %s", temporary.c_str());
  fs::rename(temporary, log);
  stamp_made(log);
  return log;
}

// ---- Logs of one long stretch --------------------------------------------------

// Shapes that the scan's chunks and its line reads must take in one pass,
// however long: a header block without its "---" line, every other line of it
// a separator line, and one body line of all the bytes.
enum class Stretch { header_block, body_line };

const char* stretch_name(Stretch stretch) {
  return stretch == Stretch::header_block ? "header block" : "body line";
}

fs::path make_stretch_log(const fs::path& dir, Stretch stretch, uint64_t bytes) {
  fs::path log = dir / (std::string(stretch == Stretch::header_block ? "header-block-" : "body-line-") +
                        std::to_string(bytes) + ".log");
  if (is_made(log)) return log;
  note("writing %s", log.filename().c_str());
  wrote_logs = true;
  const std::string article = "=== <1> fj.a, 95/01/02 00:00:00\r\nFrom:    a@b\r\nSubject: s\r\n---\r\nbody\r\n";
  std::string text;
  for (int i = 0; i < 100; ++i) text += article;
  if (stretch == Stretch::header_block) {
    text += "=== <2> fj.open, 95/01/02 00:00:00\r\nSubject: no end\r\n";
    while (text.size() < bytes) text += "=== <3> fj.taken, 95/01/02 00:00:00\r\nx\r\n";
    text += "--- at last\r\n";
  } else {
    text += "=== <2> fj.line, 95/01/02 00:00:00\r\nSubject: one line\r\n---\r\n";
    text.append(bytes > text.size() ? bytes - text.size() : 0, 'x');
    text += "\r\n";
  }
  for (int i = 0; i < 100; ++i) text += article;
  fs::path temporary = unfinished(log);
  std::ofstream(temporary, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
  if (fs::file_size(temporary) != text.size()) die("could not write %s", temporary.c_str());
  fs::rename(temporary, log);
  stamp_made(log);
  return log;
}

// ---- The main log in other forms ---------------------------------------------

// The main log packed, or made into another code, and the tool that gives the
// Shift-JIS log back from it, whose time alone zeb's first screen on the form is
// held to.
struct Form {
  const char* name;
  const char* suffix;                 // of the file made
  std::vector<std::string> make;      // the main log on standard input, the form out
  std::vector<std::string> back;      // the form's path appended, the log out
};

const std::vector<Form>& forms() {
  static const std::vector<Form> all = {
      {"gzip", ".gz", {"gzip", "-c"}, {"gzip", "-dc"}},
      {"bzip2", ".bz2", {"bzip2", "-c"}, {"bzip2", "-dc"}},
      {"xz", ".xz", {"xz", "-c"}, {"xz", "-dc"}},
      {"zstd", ".zst", {"zstd", "-q", "-c"}, {"zstd", "-q", "-dc"}},
      {"EUC-JP", ".euc", {"iconv", "-f", "CP932", "-t", "EUC-JP"}, {"iconv", "-f", "EUC-JP", "-t", "CP932"}},
      {"UTF-8", ".utf8", {"iconv", "-f", "CP932", "-t", "UTF-8"}, {"iconv", "-f", "UTF-8", "-t", "CP932"}},
  };
  return all;
}

fs::path make_form(const fs::path& log, const Form& form) {
  fs::path made = log.string() + form.suffix;
  if (is_made(made)) return made;
  note("writing %s", made.filename().c_str());
  wrote_logs = true;
  fs::path temporary = unfinished(made);
  std::vector<char*> argv;
  for (const std::string& word : form.make) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    int in = ::open(log.c_str(), O_RDONLY);
    int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(127);
    dup2(in, 0);
    dup2(out, 1);
    setenv("LC_ALL", "C", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    die("%s could not write %s", form.make[0].c_str(), temporary.c_str());
  fs::rename(temporary, made);
  stamp_made(made);
  return made;
}

std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Reads a file once, so that every run finds it in the page cache and the first
// run is not the only one that reads the disk.
void warm(const fs::path& file) {
  int fd = ::open(file.c_str(), O_RDONLY);
  if (fd < 0) die("cannot read %s: %s", file.c_str(), std::strerror(errno));
  std::vector<char> buffer(256 << 10);
  while (::read(fd, buffer.data(), buffer.size()) > 0) {
  }
  ::close(fd);
}

// ---- Where the commands run -------------------------------------------------

// The CPUs a command may use. Unpinned, it keeps the affinity it inherits from
// the benchmark; pinned, the child sets its own before exec, so the program and
// every thread it starts stay on those CPUs.
struct Setting {
  std::string name;     // for the report
  std::string taskset;  // the CPU list that taskset -c takes for the same pinning
  bool pinned = false;
  cpu_set_t cpus{};  // when pinned
  int count = 0;     // the CPUs open to the command
};

struct Settings {
  Setting all, two;
  std::vector<std::string> notes;  // whatever makes the two-CPU figures other than asked
};

std::string cpu_names(const std::vector<int>& cpus) {
  if (cpus.size() == 1) return "CPU " + std::to_string(cpus[0]) + " only";
  return "CPUs " + std::to_string(cpus[0]) + " and " + std::to_string(cpus[1]);
}

// All: the CPUs in the benchmark's own affinity mask. Two: CPUs 0 and 1 when
// both are in it, else the first two that are, else the one there is.
Settings find_settings() {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  if (sched_getaffinity(0, sizeof mine, &mine) != 0) die("cannot read the CPU affinity: %s", std::strerror(errno));
  std::vector<int> open;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &mine)) open.push_back(cpu);
  if (open.empty()) die("no CPU in the affinity mask");

  Settings settings;
  settings.all.name = "all " + std::to_string(open.size()) + (open.size() == 1 ? " CPU" : " CPUs");
  settings.all.count = static_cast<int>(open.size());

  std::vector<int> two;
  if (CPU_ISSET(0, &mine) && CPU_ISSET(1, &mine)) {
    two = {0, 1};
  } else if (open.size() < 2) {
    two = open;
    settings.notes.push_back("only CPU " + std::to_string(two[0]) +
                             " is open to this benchmark: the two-CPU figures are on that one");
  } else {
    two.assign(open.begin(), open.begin() + 2);
    settings.notes.push_back("CPUs 0 and 1 are not both open to this benchmark: the two-CPU figures are on " +
                             cpu_names(two));
  }
  if (open.size() == 2)
    settings.notes.push_back("no other CPU is open to this benchmark: the two settings are alike");
  settings.two.name = cpu_names(two);
  settings.two.pinned = true;
  settings.two.count = static_cast<int>(two.size());
  CPU_ZERO(&settings.two.cpus);
  for (int cpu : two) {
    CPU_SET(cpu, &settings.two.cpus);
    if (!settings.two.taskset.empty()) settings.two.taskset += ',';
    settings.two.taskset += std::to_string(cpu);
  }
  return settings;
}

// In the child, before exec.
void enter(const Setting& setting) {
  if (setting.pinned && sched_setaffinity(0, sizeof setting.cpus, &setting.cpus) != 0) _exit(127);
}

// ---- Processes ---------------------------------------------------------------

struct Run {
  double seconds = 0;
  double lifetime = 0;     // from before the fork until it was reaped
  double cpu_seconds = 0;  // user and system time of the process and its threads
  long max_rss_kib = 0;    // ru_maxrss of the process
  int status = -1;         // exit status, or 128 + the signal that ended it
};

double cpu_seconds(const rusage& usage) {
  auto seconds = [](const timeval& tv) {
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
  };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int exit_status(int wstatus) {
  return WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
}

// Runs a command in `cwd` on the setting's CPUs under the C locale, its input
// empty and its output to `out`: a real file, for GNU grep stops at its first
// match when it writes to /dev/null.
Run run_command(const std::vector<std::string>& command, const fs::path& cwd, const fs::path& out,
                const Setting& setting) {
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  double started = now();
  pid_t pid = fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int to = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || to < 0 || chdir(cwd.c_str()) != 0) _exit(127);
    dup2(in, 0);
    dup2(to, 1);
    enter(setting);
    setenv("LC_ALL", "C", 1);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) die("cannot fork: %s", std::strerror(errno));
  int wstatus = 0;
  rusage usage{};
  if (wait4(pid, &wstatus, 0, &usage) != pid) die("lost %s", command[0].c_str());
  Run run;
  run.seconds = run.lifetime = now() - started;
  run.cpu_seconds = cpu_seconds(usage);
  run.max_rss_kib = usage.ru_maxrss;
  run.status = exit_status(wstatus);
  if (run.status != 0) die("%s ended with status %d", command[0].c_str(), run.status);
  return run;
}

// The median times of some runs, the highest peak memory among them, and the
// most CPUs the busiest kept busy on average over its life.
struct Figure {
  double seconds = 0;
  double cpu_seconds = 0;
  double rss_mib = 0;
  double busiest = 0;
};

Figure summarise(const std::vector<Run>& runs) {
  std::vector<double> times, cpu;
  Figure figure;
  long rss = 0;
  for (const Run& run : runs) {
    times.push_back(run.seconds);
    cpu.push_back(run.cpu_seconds);
    rss = std::max(rss, run.max_rss_kib);
    if (run.lifetime > 0) figure.busiest = std::max(figure.busiest, run.cpu_seconds / run.lifetime);
  }
  figure.seconds = median(times);
  figure.cpu_seconds = median(cpu);
  figure.rss_mib = mib(rss);
  return figure;
}

// Each measure runs once uncounted, so that the program's own pages are in
// memory too and its first counted run is like the others, then `runs` times.
// The measures take turns, a round at a time, so that whatever else the machine
// does in the meantime falls on all of them alike rather than on one, and the
// figures set side by side were taken under the same conditions.
std::vector<Figure> take_turns(int runs, const std::vector<std::function<Run()>>& measures) {
  std::vector<std::vector<Run>> counted(measures.size());
  for (int round = 0; round <= runs; ++round) {
    for (size_t i = 0; i < measures.size(); ++i) {
      Run run = measures[i]();
      if (round > 0) counted[i].push_back(run);
    }
  }
  std::vector<Figure> figures;
  for (const std::vector<Run>& runs_of_one : counted) figures.push_back(summarise(runs_of_one));
  return figures;
}

// ---- zeb on a pseudo-terminal ------------------------------------------------

// A run of zeb on a 24x80 pseudo-terminal: keys go in, and the screen's output
// is read as it comes and searched for the sequence that ends a screen. Only the
// bytes not yet searched are kept, so a burst of thousands of keys costs no
// memory.
class Screen {
 public:
  // The moment before zeb was started.
  double start(const fs::path& log, const fs::path& cwd, const Setting& setting, const char* program = kZeb) {
    winsize size{};
    size.ws_row = kRows;
    size.ws_col = kColumns;
    started_ = now();
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(cwd.c_str()) != 0) _exit(127);
      enter(setting);
      setenv("LC_ALL", "C", 1);
      execl(program, program, log.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    if (pid_ < 0) die("cannot open a pseudo-terminal: %s", std::strerror(errno));
    live_child = pid_;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    return started_;
  }

  // Keys to send; they are written while the output is read, so that neither side
  // waits for the other with a full buffer.
  void press(std::string_view keys) { keys_ += keys; }

  // One key, written at once; gives the moment just before.
  double press_now(char key) {
    pump_keys();
    if (!keys_.empty()) die("keys still waiting before a timed key");
    double sent = now();
    while (::write(master_, &key, 1) != 1) {
      if (errno != EAGAIN && errno != EINTR) die("cannot send a key to zeb: %s", std::strerror(errno));
      pump(now() + patience_seconds);
      sent = now();
    }
    return sent;
  }

  // Reads until `mark.first` has come `times` times and `mark.then` after it;
  // gives the moment the read that brought its last byte returned.
  double wait_for(const Mark& mark, uint64_t times = 1) {
    double deadline = now() + patience_seconds;
    double arrived = now();
    uint64_t seen = 0;
    for (;;) {
      while (seen <= times) {
        std::string_view wanted = seen < times ? mark.first : mark.then;
        size_t at = unread_.find(wanted);
        if (at == std::string::npos) {
          // A mark may straddle two reads: keep what could be its beginning.
          if (unread_.size() >= wanted.size()) unread_.erase(0, unread_.size() - (wanted.size() - 1));
          break;
        }
        unread_.erase(0, at + wanted.size());
        ++seen;
      }
      if (seen > times) return arrived;
      if (!pump(deadline)) die("zeb ended before its screen was drawn");
      arrived = now();
    }
  }

  // Sends the keys that end zeb, reads to the end of its output and reaps it.
  Run finish(std::string_view keys) {
    press(keys);
    double deadline = now() + patience_seconds;
    while (pump(deadline)) unread_.clear();
    ::close(master_);
    int wstatus = 0;
    rusage usage{};
    if (wait4(pid_, &wstatus, 0, &usage) != pid_) die("lost zeb");
    live_child = -1;
    Run run;
    run.lifetime = now() - started_;
    run.cpu_seconds = cpu_seconds(usage);
    run.max_rss_kib = usage.ru_maxrss;
    run.status = exit_status(wstatus);
    if (run.status != 0) die("zeb ended with status %d", run.status);
    return run;
  }

 private:
  void pump_keys() {
    while (!keys_.empty()) {
      ssize_t n = ::write(master_, keys_.data(), keys_.size());
      if (n > 0) {
        keys_.erase(0, static_cast<size_t>(n));
      } else if (n < 0 && errno != EINTR) {
        if (errno != EAGAIN) die("cannot send keys to zeb: %s", std::strerror(errno));
        return;
      }
    }
  }

  // Waits for output (and room for the keys still to send); false once zeb has
  // closed the terminal.
  bool pump(double deadline) {
    for (;;) {
      int left_ms = static_cast<int>((deadline - now()) * 1000);
      if (left_ms <= 0) die("zeb gave no screen for %d seconds", patience_seconds);
      pollfd ready{master_, static_cast<short>(POLLIN | (keys_.empty() ? 0 : POLLOUT)), 0};
      int n = poll(&ready, 1, left_ms);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) die("poll: %s", std::strerror(errno));
      if (ready.revents & POLLOUT) pump_keys();
      if (ready.revents & (POLLIN | POLLHUP | POLLERR)) {
        char buffer[64 << 10];
        ssize_t got = ::read(master_, buffer, sizeof buffer);
        if (got > 0) {
          unread_.append(buffer, static_cast<size_t>(got));
          return true;
        }
        if (got == 0 || (errno != EAGAIN && errno != EINTR)) return false;  // EIO: the slave side closed
      }
    }
  }

  double started_ = 0;
  pid_t pid_ = -1;
  int master_ = -1;
  std::string unread_;
  std::string keys_;
};

// zeb started on a log until the newsgroup menu stands on the screen with its
// first line highlighted; then "q" ends it.
Run first_screen(const fs::path& log, const fs::path& cwd, const Setting& setting, const char* program = kZeb) {
  Screen screen;
  double started = screen.start(log, cwd, setting, program);
  double shown = screen.wait_for(kTopHighlight);
  Run run = screen.finish("q");
  run.seconds = shown - started;
  return run;
}

struct Turns {
  std::vector<double> start, end;  // seconds, one per page turn
  double rss_mib = 0;              // zeb's peak over the whole session
};

// In a list of `count` lines, "x" on the bottom row turns the page and highlights
// the new page's first line. Turns the first `turns` pages and the last `turns`;
// the lines in between go by in bursts, untimed.
Turns list_turns(const fs::path& log, const fs::path& cwd, const Setting& setting, uint64_t count,
                 uint64_t turns) {
  Screen screen;
  screen.start(log, cwd, setting);
  screen.wait_for(kTopHighlight);  // the menu, its only group highlighted
  screen.press("\r");
  screen.wait_for(kTopHighlight);  // the group's list
  uint64_t selected = 0;
  auto turn_from = [&](uint64_t page) {
    uint64_t bottom = page * kPageRows + kPageRows - 1;
    // The highlight reaches the bottom row once on every page it crosses.
    screen.press(std::string(bottom - selected, 'x'));
    screen.wait_for(kBottomHighlight, page - selected / kPageRows + 1);
    double sent = screen.press_now('x');
    double drawn = screen.wait_for(kTopHighlight);
    selected = bottom + 1;
    return drawn - sent;
  };
  uint64_t last_page = (count - 1) / kPageRows;
  Turns result;
  for (uint64_t page = 0; page < turns; ++page) result.start.push_back(turn_from(page));
  for (uint64_t page = last_page - turns; page < last_page; ++page) result.end.push_back(turn_from(page));
  result.rss_mib = mib(screen.finish("qq").max_rss_kib);
  return result;
}

// In the pager "x" shows the next page. Turns the first `turns` pages of the long
// article and `turns` pages near its end, a few pages before the last, for "x" on
// the last page would go back to the list.
Turns pager_turns(const fs::path& log, const fs::path& cwd, const Setting& setting, uint64_t rows,
                  uint64_t turns) {
  constexpr uint64_t kMargin = 2;
  Screen screen;
  screen.start(log, cwd, setting);
  screen.wait_for(kTopHighlight);  // the menu
  screen.press("\r");
  screen.wait_for(kTopHighlight);  // the list of the one article
  screen.press("\r");
  screen.wait_for(kPagerBottom);   // the article's first page
  uint64_t page = 0;
  auto turn = [&] {
    double sent = screen.press_now('x');
    double drawn = screen.wait_for(kPagerBottom);
    ++page;
    return drawn - sent;
  };
  Turns result;
  for (uint64_t i = 0; i < turns; ++i) result.start.push_back(turn());
  uint64_t last_page = (rows - 1) / kPageRows;
  uint64_t from = last_page - kMargin - turns;
  if (from > page) {
    screen.press(std::string(from - page, 'x'));
    screen.wait_for(kPagerBottom, from - page);
    page = from;
  }
  for (uint64_t i = 0; i < turns; ++i) result.end.push_back(turn());
  // ESC alone, or it would be read as Alt with the next key; then the list and
  // the menu are left with "q".
  screen.press("\x1b");
  screen.wait_for(kTopHighlight);
  result.rss_mib = mib(screen.finish("qq").max_rss_kib);
  return result;
}

// ---- The report --------------------------------------------------------------

// The report fits a terminal of 80 columns: its prose is wrapped within them and
// its tables are laid out so.
constexpr size_t kReportWidth = 79;

std::string printed(const char* format, ...) {
  va_list args, again;
  va_start(args, format);
  va_copy(again, args);
  int size = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(static_cast<size_t>(std::max(size, 0)) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, again);
  va_end(again);
  text.pop_back();
  return text;
}

// A line of a table, without the blanks that pad its last column.
void print_line(std::string line) {
  while (!line.empty() && line.back() == ' ') line.pop_back();
  std::printf("%s\n", line.c_str());
}

// `text` wrapped at its blanks, every line after `indent` blanks.
void print_wrapped(std::string_view text, size_t indent = 0) {
  std::string line;
  auto flush = [&] {
    std::printf("%*s%s\n", static_cast<int>(indent), "", line.c_str());
    line.clear();
  };
  while (!text.empty()) {
    size_t blank = text.find(' ');
    std::string_view word = text.substr(0, blank);
    text = blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
    if (!line.empty() && indent + line.size() + 1 + word.size() > kReportWidth) flush();
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) flush();
}

// The system's load over the last minute, or a negative number where there is
// none to read.
double load_average() {
  double load[1];
  return getloadavg(load, 1) == 1 ? load[0] : -1;
}

const char* verdict(bool met) { return met ? "met" : "not yet"; }

double ms(double seconds) { return seconds * 1000.0; }

void print_turns(const char* what, const Turns& turns) {
  std::printf("  %-32s %9.2f ms %9.2f ms %8.2f MiB\n", what, ms(median(turns.start)),
              ms(median(turns.end)), turns.rss_mib);
}

// The commands on the main log, each in both settings.
enum Command { kIndex, kGrep, kWc, kMenu, kCommands };

// The ratio with the two medians it comes from.
void print_ratio(const char* what, const Figure& over, const Figure& under, double target) {
  double ratio = over.seconds / under.seconds;
  std::string sum = printed("%.3f s / %.3f s = %.2f x", over.seconds, under.seconds, ratio);
  std::printf("    %-14s %-30s target <= %g x  %s\n", what, sum.c_str(), target, verdict(ratio <= target));
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  Plan plan = options.small ? small_plan() : full_plan();
  int runs = options.runs ? options.runs : plan.runs;
  if (options.small) patience_seconds = 30;

  fs::path data = fs::absolute(options.data_dir);
  fs::path work = data / "work";  // the runs' current directory, for their index files
  fs::create_directories(work);
  fs::path out = work / "out.txt";
  Settings settings = find_settings();
  const Setting* both[2] = {&settings.all, &settings.two};

  // ---- The logs, made once
  fs::path main_log = make_log(data, plan.main);
  std::vector<LogShape> by_articles;
  for (uint64_t k = 1; k <= 8; k *= 2)
    by_articles.push_back(like_main(plan, plan.scale_articles * k, plan.main.groups));
  std::vector<fs::path> article_logs, group_logs;
  for (const LogShape& shape : by_articles) article_logs.push_back(make_log(data, shape));
  for (uint64_t groups : plan.scale_groups)
    group_logs.push_back(make_log(data, {plan.main.articles, groups, plan.main.bytes}));
  fs::path list_log = make_log(data, like_main(plan, plan.list_articles, 1));
  fs::path long_article = make_article_log(data, plan.article_lines);
  LogShape long_shape = plan.main;
  long_shape.long_lines = true;
  fs::path long_log = make_log(data, long_shape);
  std::vector<fs::path> form_logs;
  for (const Form& form : forms()) form_logs.push_back(make_form(main_log, form));
  const Stretch stretches[] = {Stretch::header_block, Stretch::body_line};
  const uint64_t stretch_scales[] = {1, 4};
  std::vector<fs::path> stretch_logs;  // each stretch at each scale
  for (Stretch stretch : stretches)
    for (uint64_t k : stretch_scales) stretch_logs.push_back(make_stretch_log(data, stretch, plan.stretch_bytes * k));

  for (const fs::path& log : {main_log, list_log, long_article, long_log}) warm(log);
  for (const fs::path& log : form_logs) warm(log);
  for (const fs::path& log : article_logs) warm(log);
  for (const fs::path& log : group_logs) warm(log);
  for (const fs::path& log : stretch_logs) warm(log);

  // The index files are deleted after each run, outside its time.
  auto index_once = [&](const fs::path& log, const Setting& setting) {
    Run run = run_command({kIndexLog, log.string()}, work, out, setting);
    for (const char* name : {"zeb_temp.idx", "ng_list.idx"}) fs::remove(work / name);
    return run;
  };
  auto index = [&](const fs::path& log) {
    return take_turns(runs, {[&] { return index_once(log, settings.all); }})[0];
  };

  // ---- The main log, on all CPUs and on two
  double load_before = load_average();
  note("measuring the main log, %d runs each on %s and on %s", runs, settings.all.name.c_str(),
       settings.two.name.c_str());
  std::vector<std::function<Run()>> measures;
  for (const Setting* on : both) {  // in the order of Command
    measures.push_back([&, on] { return index_once(main_log, *on); });
    measures.push_back([&, on] { return run_command({"grep", "-c", "^=== <", main_log.string()}, work, out, *on); });
    measures.push_back([&, on] { return run_command({"wc", "-l", main_log.string()}, work, out, *on); });
    measures.push_back([&, on] { return first_screen(main_log, work, *on); });
  }
  // Beside them, in the same turns: the reference build on the main log, each
  // form's tool alone and zeb on the form, and the long-lines twin.
  struct Others {
    Figure reference;
    std::vector<Figure> tool, zeb;
    Figure long_grep, long_index, long_menu;
  } other[2];
  std::vector<Figure*> into;
  for (int s = 0; s < 2; ++s) {
    const Setting* on = both[s];
    other[s].tool.resize(forms().size());
    other[s].zeb.resize(forms().size());
    if (!options.reference.empty()) {
      measures.push_back([&, on] { return first_screen(main_log, work, *on, options.reference.c_str()); });
      into.push_back(&other[s].reference);
    }
    for (size_t f = 0; f < forms().size(); ++f) {
      std::vector<std::string> back = forms()[f].back;
      back.push_back(form_logs[f].string());
      measures.push_back([&, on, back] { return run_command(back, work, "/dev/null", *on); });
      into.push_back(&other[s].tool[f]);
      measures.push_back([&, on, f] { return first_screen(form_logs[f], work, *on); });
      into.push_back(&other[s].zeb[f]);
    }
    measures.push_back([&, on] { return run_command({"grep", "-c", "^=== <", long_log.string()}, work, out, *on); });
    into.push_back(&other[s].long_grep);
    measures.push_back([&, on] { return index_once(long_log, *on); });
    into.push_back(&other[s].long_index);
    measures.push_back([&, on] { return first_screen(long_log, work, *on); });
    into.push_back(&other[s].long_menu);
  }
  // Each form must give the main log's index files, or its figures are of
  // nothing: checked once, before the clock runs.
  run_command({kIndexLog, main_log.string()}, work, out, settings.all);
  std::string main_index = read_file(work / "zeb_temp.idx") + read_file(work / "ng_list.idx");
  for (const fs::path& form : form_logs) {
    run_command({kIndexLog, form.string()}, work, out, settings.all);
    if (read_file(work / "zeb_temp.idx") + read_file(work / "ng_list.idx") != main_index)
      die("%s gives other index files than the main log", form.filename().c_str());
  }
  for (const char* name : {"zeb_temp.idx", "ng_list.idx"}) fs::remove(work / name);

  std::vector<Figure> taken = take_turns(runs, measures);
  Figure fig[2][kCommands];  // [0]: all CPUs, [1]: two
  for (int s = 0; s < 2; ++s)
    for (int c = 0; c < kCommands; ++c) fig[s][c] = taken[static_cast<size_t>(s * kCommands + c)];
  for (size_t i = 0; i < into.size(); ++i) *into[i] = taken[2 * kCommands + i];

  // ---- Scaling
  note("measuring the scaling");
  std::vector<Figure> article_figures, group_figures;
  for (const fs::path& log : article_logs) article_figures.push_back(index(log));
  for (const fs::path& log : group_logs) group_figures.push_back(index(log));
  std::vector<Figure> stretch_figures;
  // On two CPUs, where a cost that grows faster than the log shows in the time.
  for (const fs::path& log : stretch_logs)
    stretch_figures.push_back(take_turns(runs, {[&] { return index_once(log, settings.two); }})[0]);

  // ---- Page turns
  note("measuring the page turns");
  uint64_t list_turn_count = std::min<uint64_t>(runs, (plan.list_articles - 1) / kPageRows / 2);
  uint64_t article_rows = plan.article_lines + 4;  // the separator and three header lines on top
  uint64_t pager_turn_count = std::min<uint64_t>(runs, ((article_rows - 1) / kPageRows - 2) / 2);
  Turns list = list_turns(list_log, work, settings.all, plan.list_articles, list_turn_count);
  Turns pager = pager_turns(long_article, work, settings.all, article_rows, pager_turn_count);
  double load_after = load_average();

  // ---- Report
  std::printf("zeb benchmark%s: medians of %d run%s, LC_ALL=C\n", options.small ? " (small)" : "", runs,
              runs == 1 ? "" : "s");
  std::printf("  logs in %s\n", data.c_str());
  if (load_before >= 0 && load_after >= 0)
    std::printf("  load average %.2f before the measures, %.2f after them, on %d CPUs\n", load_before,
                load_after, static_cast<int>(std::thread::hardware_concurrency()));
  print_wrapped(std::string(wrote_logs ? "This run wrote logs first. " : "") +
                    "A first run right after the logs are written, or a run on a busy machine (a load "
                    "average near its number of CPUs, or above), can be slow: run it again when the "
                    "machine is quiet.",
                2);

  std::printf("\nMain log: %s bytes, %s articles in %s groups\n", grouped(fs::file_size(main_log)).c_str(),
              grouped(plan.main.articles).c_str(), grouped(plan.main.groups).c_str());
  for (const std::string& text : settings.notes) print_wrapped("(" + text + ")", 2);
  print_line(printed("  %-20s  %-26s  %s", "", both[0]->name.c_str(), both[1]->name.c_str()));
  std::printf("  %-20s", "");
  for (int s = 0; s < 2; ++s) std::printf("  %8s %8s %8s", "time", "CPU", "peak RSS");
  std::printf("\n");
  const char* names[kCommands] = {"index_log LOG", "grep -c '^=== <' LOG", "wc -l LOG", "zeb LOG, to the menu"};
  for (int c = 0; c < kCommands; ++c) {
    std::printf("  %-20s", names[c]);
    for (int s = 0; s < 2; ++s)
      std::printf("  %6.3f s %6.3f s %4.1f MiB", fig[s][c].seconds, fig[s][c].cpu_seconds, fig[s][c].rss_mib);
    std::printf("\n");
  }
  double busiest = 0;
  for (int c = 0; c < kCommands; ++c) busiest = std::max(busiest, fig[1][c].busiest);
  // A little above the count for the clocks' grain; more means a program widened
  // its own affinity and the two-CPU figures are not what they say.
  bool held = busiest <= settings.two.count * 1.02 + 0.01;
  print_wrapped(printed("index_log: the scan and the grouping alone. time: wall clock; CPU: user and system "
                        "time, zeb's over its whole session. The busiest pinned run kept %.2f CPUs busy on "
                        "average, of the %d it was pinned to: %s.",
                        busiest, settings.two.count, held ? "the pinning held" : "IT DID NOT HOLD"),
                2);

  std::printf("\nTargets (for information; they never fail the benchmark)\n");
  for (int s = 0; s < 2; ++s) {
    if (both[s]->pinned)
      std::printf("  %s, as taskset -c %s pins them\n", both[s]->name.c_str(), both[s]->taskset.c_str());
    else
      std::printf("  %s\n", both[s]->name.c_str());
    print_ratio("menu / grep", fig[s][kMenu], fig[s][kGrep], 1.5);
    print_ratio("index / grep", fig[s][kIndex], fig[s][kGrep], 1.2);
  }
  double index_rss = std::max(fig[0][kIndex].rss_mib, fig[1][kIndex].rss_mib);
  double zeb_rss = std::max(fig[0][kMenu].rss_mib, fig[1][kMenu].rss_mib);
  std::printf("  peak RSS, the higher of the two settings\n");
  for (auto [what, rss] : {std::pair{"index_log", index_rss}, std::pair{"zeb", zeb_rss}}) {
    std::string figure = printed("%.2f MiB", rss);
    std::printf("    %-14s %-30s target <= 40 MiB   %s\n", what, figure.c_str(), verdict(rss <= 40.0));
  }

  std::printf("\n");
  print_wrapped("The main log in other forms: zeb to the menu beside the tool that gives the log back "
                "alone, its output to /dev/null; times in seconds, zeb's peak RSS in MiB");
  print_line(printed("  %-6s %11s  %-27s  %s", "", "", both[0]->name.c_str(), both[1]->name.c_str()));
  std::printf("  %-6s %11s", "form", "bytes");
  for (int s = 0; s < 2; ++s) std::printf("  %6s %6s %7s %5s", "tool", "zeb", "ratio", "peak");
  std::printf("\n");
  for (size_t f = 0; f < forms().size(); ++f) {
    std::printf("  %-6s %11s", forms()[f].name, grouped(fs::file_size(form_logs[f])).c_str());
    for (int s = 0; s < 2; ++s) {
      const Figure& tool = other[s].tool[f];
      const Figure& zeb = other[s].zeb[f];
      std::printf("  %6.3f %6.3f %5.2f x %5.1f", tool.seconds, zeb.seconds, zeb.seconds / tool.seconds,
                  zeb.rss_mib);
    }
    std::printf("\n");
  }
  double form_rss = 0;
  for (int s = 0; s < 2; ++s) {
    size_t met = 0;
    for (size_t f = 0; f < forms().size(); ++f) {
      met += other[s].zeb[f].seconds <= other[s].tool[f].seconds;
      form_rss = std::max(form_rss, other[s].zeb[f].rss_mib);
    }
    std::printf("  zeb <= 1.0 x the tool, %s: %s (on %zu of %zu forms)\n", both[s]->name.c_str(),
                verdict(met == forms().size()), met, forms().size());
  }
  std::printf("  zeb's peak RSS <= 40 MiB: %s (%.2f MiB at the most)\n",
              verdict(form_rss <= 40.0), form_rss);

  if (!options.reference.empty()) {
    std::printf("\nzeb beside the reference build on the main log, to the menu\n");
    std::printf("  (the reference: %s)\n", options.reference.c_str());
    for (int s = 0; s < 2; ++s)
      print_ratio(both[s]->name.c_str(), fig[s][kMenu], other[s].reference, 1.05);
  }

  std::printf("\n");
  print_wrapped(printed("The long-lines twin: %s bytes, a tenth of its lines 81 to 160 bytes long and half "
                        "its bytes double-byte",
                        grouped(fs::file_size(long_log)).c_str()));
  std::printf("  %-14s %9s %10s %17s %12s\n", "", "grep", "index_log", "zeb, to the menu", "zeb's peak");
  for (int s = 0; s < 2; ++s)
    std::printf("  %-14s %7.3f s %8.3f s %15.3f s %8.2f MiB\n", both[s]->name.c_str(), other[s].long_grep.seconds,
                other[s].long_index.seconds, other[s].long_menu.seconds, other[s].long_menu.rss_mib);
  std::printf("  target: zeb to the menu <= 1.5 x grep\n");
  for (int s = 0; s < 2; ++s)
    print_ratio(both[s]->name.c_str(), other[s].long_menu, other[s].long_grep, 1.5);

  std::printf("\nScaling by articles: index_log on %s\n", settings.all.name.c_str());
  std::printf("  (%s groups, %s bytes an article)\n", grouped(plan.main.groups).c_str(),
              grouped(fs::file_size(main_log) / plan.main.articles).c_str());
  std::printf("  %5s %10s %14s %10s %14s %10s\n", "", "articles", "bytes", "time", "per article", "vs 1x");
  double per_article_1x = article_figures[0].seconds / static_cast<double>(by_articles[0].articles);
  for (size_t i = 0; i < by_articles.size(); ++i) {
    double per_article = article_figures[i].seconds / static_cast<double>(by_articles[i].articles);
    std::printf("  %4zux %10s %14s %8.3f s %11.2f us %9.2f x\n", size_t{1} << i,
                grouped(by_articles[i].articles).c_str(), grouped(fs::file_size(article_logs[i])).c_str(),
                article_figures[i].seconds, per_article * 1e6, per_article / per_article_1x);
  }

  std::printf("\nScaling by groups: index_log on %s\n", settings.all.name.c_str());
  std::printf("  (%s articles, about %s bytes)\n", grouped(plan.main.articles).c_str(),
              grouped(fs::file_size(main_log)).c_str());
  std::printf("  %10s %10s %10s\n", "groups", "time", "vs 1");
  for (size_t i = 0; i < plan.scale_groups.size(); ++i)
    std::printf("  %10s %8.3f s %9.2f x\n", grouped(plan.scale_groups[i]).c_str(), group_figures[i].seconds,
                group_figures[i].seconds / group_figures[0].seconds);

  std::printf("\nScaling by one long stretch: index_log on %s\n", settings.two.name.c_str());
  print_wrapped("(a header block without its --- line, every other line of it like a separator, or one "
                "body line, amid 200 short articles)",
                2);
  std::printf("  %-13s %5s %14s %10s %12s %9s\n", "", "", "bytes", "time", "per MiB", "vs 1x");
  for (size_t i = 0; i < stretch_logs.size(); ++i) {
    size_t first = i - i % std::size(stretch_scales);
    double mib = static_cast<double>(fs::file_size(stretch_logs[i])) / (1 << 20);
    double first_mib = static_cast<double>(fs::file_size(stretch_logs[first])) / (1 << 20);
    double per_mib = stretch_figures[i].seconds / mib;
    std::printf("  %-13s %4llux %14s %8.3f s %9.2f ms %8.2f x\n", stretch_name(stretches[i / std::size(stretch_scales)]),
                static_cast<unsigned long long>(stretch_scales[i % std::size(stretch_scales)]),
                grouped(fs::file_size(stretch_logs[i])).c_str(), stretch_figures[i].seconds, per_mib * 1e3,
                per_mib / (stretch_figures[first].seconds / first_mib));
  }

  std::printf("\nPage turns (medians of %llu and %llu turns; zeb's peak RSS over the session)\n",
              static_cast<unsigned long long>(list_turn_count), static_cast<unsigned long long>(pager_turn_count));
  std::printf("  %-32s %12s %12s %12s\n", "", "near start", "near end", "peak RSS");
  std::string list_what = "article list, " + grouped(plan.list_articles) + " articles";
  std::string pager_what = "pager, article of " + grouped(plan.article_lines) + " lines";
  print_turns(list_what.c_str(), list);
  print_turns(pager_what.c_str(), pager);
  return 0;
}
