// log_code_bench measures the telling of a log's code and the converters into
// Shift-JIS, beside iconv doing the same conversion, on the benchmark's main log
// (100 MiB of Shift-JIS by make_log) made into EUC-JP, ISO-2022-JP and UTF-8 with
// iconv:
//
//   log_code_bench [--small] [--runs R] [DATA_DIR]
//
// For each form: `iconv -f FORM -t CP932` as a whole process writing to
// /dev/null; the guess (LogCodeGuess) on one core and on every core, the log cut
// at line ends and the parts' guesses merged; the converter (ToShiftJis) on one
// core, on two and on every core, in chunks cut at line ends, each writing into
// a buffer of its own that is thrown away. Then the guess on the Shift-JIS log,
// which settles at its first kana, and on as many bytes of ASCII, which it reads
// to the end. Each form is converted back once and compared with the Shift-JIS
// log. Our own figures are of the code alone, the form read into memory first;
// iconv's include reading the file (from the page cache) and starting up.
//
// Every figure is the median of R runs after one uncounted run, the measures of
// a form taking turns. The logs are made once in DATA_DIR (the benchmark's
// bench-data unless given, so the main log is zeb_bench's) and kept. --small
// is the quick run for the tests. The exit status says whether it ran, never
// whether anything was fast enough.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/bench_logs.h"
#include "bench/bench_note.h"
#include "bench/cpu_settings.h"
#include "bench/seconds.h"
#include "bench/take_turns.h"
#include "bench/timed_command.h"
#include "logs/log_code.h"
#include "logs/to_shift_jis.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kDefaultDataDir = ZEB_BENCH_DATA;
constexpr size_t kPiece = 1 << 20;  // as the log's source reads a stream

double mib(size_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// ---- The forms of the main log -------------------------------------------------

struct Form {
  const char* name;
  LogCode code;
  const char* iconv_name;  // what iconv calls it, both ways
  const char* suffix;
};

// ISO-2022-JP-3 is the form of iconv's that has half-width katakana (ESC ( I);
// for the characters of these logs it writes plain ISO-2022-JP besides.
constexpr Form kForms[] = {
    {"EUC-JP", LogCode::euc, "EUC-JP", ".euc"},
    {"ISO-2022-JP", LogCode::jis, "ISO-2022-JP-3", ".jis"},
    {"UTF-8", LogCode::utf8, "UTF-8", ".utf8"},
};

// ---- The measures --------------------------------------------------------------

// About `n` parts, each cut right after a line feed.
std::vector<std::string_view> parts_at_line_ends(std::string_view log, size_t n) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 1; i <= n && start < log.size(); ++i) {
    size_t end = i == n ? log.size() : log.find('\n', std::max(start, log.size() * i / n));
    end = end == std::string_view::npos || i == n ? log.size() : end + 1;
    parts.push_back(log.substr(start, end - start));
    start = end;
  }
  return parts;
}

void on_threads(size_t n, const std::function<void(size_t)>& work) {
  std::vector<std::thread> threads;
  for (size_t i = 1; i < n; ++i) threads.emplace_back(work, i);
  work(0);
  for (std::thread& thread : threads) thread.join();
}

LogCode guess(std::string_view log, size_t threads) {
  std::vector<std::string_view> parts = parts_at_line_ends(log, threads);
  std::vector<LogCodeGuess> guesses(parts.size());
  on_threads(parts.size(), [&](size_t i) {
    for (size_t at = 0; at < parts[i].size() && !guesses[i].settled(); at += kPiece)
      guesses[i].feed(parts[i].substr(at, kPiece));
  });
  for (size_t i = 1; i < guesses.size(); ++i) guesses[0].merge(guesses[i]);
  return guesses[0].code();
}

// The converted bytes are thrown away, a piece at a time; gives how many.
size_t convert(std::string_view log, LogCode code, size_t threads) {
  std::vector<std::string_view> parts = parts_at_line_ends(log, threads);
  std::vector<JisSet> sets(parts.size(), JisSet::ascii);
  if (code == LogCode::jis) {
    for (size_t i = 1; i < parts.size(); ++i) sets[i] = jis_set_after(parts[i - 1], sets[i - 1]);
  }
  std::vector<size_t> written(parts.size());
  on_threads(parts.size(), [&](size_t i) {
    auto out = std::make_unique<char[]>(ToShiftJis::max_output(kPiece));
    ToShiftJis converter(code, i == 0, sets[i]);
    for (size_t at = 0; at < parts[i].size(); at += kPiece)
      written[i] += converter.convert(parts[i].substr(at, kPiece), out.get());
    written[i] += converter.finish(out.get());
  });
  size_t total = 0;
  for (size_t n : written) total += n;
  return total;
}

std::string convert_whole(std::string_view log, LogCode code) {
  ToShiftJis converter(code);
  std::string out;
  for (size_t at = 0; at < log.size(); at += kPiece) converter.convert(log.substr(at, kPiece), out);
  converter.finish(out);
  return out;
}

double iconv_to_cp932(const fs::path& file, const char* from) {
  return time_command({"iconv", "-f", from, "-t", "CP932", file.string()}, ".", "/dev/null", Setting{}).seconds;
}

template <typename Work>
double timed(Work&& work) {
  double started = now();
  work();
  return now() - started;
}

const char* name_of(LogCode code) {
  switch (code) {
    case LogCode::sjis: return "Shift-JIS";
    case LogCode::euc: return "EUC-JP";
    case LogCode::jis: return "ISO-2022-JP";
    case LogCode::utf8: return "UTF-8";
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  std::string data_dir = kDefaultDataDir;
  bool small = false, dir_given = false;
  int runs = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--small") {
      small = true;
    } else if (arg == "--runs" && i + 1 < argc) {
      runs = std::atoi(argv[++i]);
      if (runs < 1) die("--runs wants a number of at least 1");
    } else if (!arg.empty() && arg[0] != '-' && !dir_given) {
      data_dir = argv[i];
      dir_given = true;
    } else {
      die("usage: log_code_bench [--small] [--runs R] [DATA_DIR]");
    }
  }
  if (runs == 0) runs = small ? 1 : 7;
  fs::create_directories(data_dir);
  const size_t all = open_cpus().size();

  const fs::path log = make_log(data_dir, small ? kSmallMainLog : kMainLog);
  const std::string sjis = read_file(log);
  std::printf("The main log, %s: %.1f MiB of Shift-JIS, made into each form by iconv; median of %d runs.\n",
              log.filename().c_str(), mib(sjis.size()), runs);
  std::printf("Ours: the code alone, the log in memory, thrown away converted; iconv: the whole process.\n\n");
  std::printf("%-12s %9s  %12s  %8s %8s  %9s %9s %9s  %s\n", "form", "MiB", "iconv->CP932", "guess 1",
              ("guess " + std::to_string(all)).c_str(), "convert 1", "convert 2",
              ("convert " + std::to_string(all)).c_str(), "told, back");

  for (const Form& form : kForms) {
    const fs::path file = make_form(log, form.suffix, {"iconv", "-f", "CP932", "-t", form.iconv_name});
    const std::string bytes = read_file(file);
    const LogCode told = guess(bytes, 1);
    const bool same = convert_whole(bytes, form.code) == sjis;
    std::vector<double> t = take_turns(runs, {
        [&] { return iconv_to_cp932(file, form.iconv_name); },
        [&] { return timed([&] { guess(bytes, 1); }); },
        [&] { return timed([&] { guess(bytes, all); }); },
        [&] { return timed([&] { convert(bytes, form.code, 1); }); },
        [&] { return timed([&] { convert(bytes, form.code, 2); }); },
        [&] { return timed([&] { convert(bytes, form.code, all); }); },
    }, median);
    std::printf("%-12s %9.1f  %10.3f s  %6.3f s %6.3f s  %7.3f s %7.3f s %7.3f s  %s, %s\n", form.name,
                mib(bytes.size()), t[0], t[1], t[2], t[3], t[4], t[5], name_of(told),
                same ? "the same bytes" : "NOT THE SAME BYTES");
  }

  // The Shift-JIS log stops at its first kana; ASCII alone is read to the end.
  std::string ascii;
  ascii.reserve(sjis.size());
  while (ascii.size() < sjis.size()) ascii += "Path: news.example.ac.jp!not-for-mail and some English words\r\n";
  size_t fed = 0;
  LogCodeGuess settling;
  while (fed < sjis.size() && !settling.settled()) {
    settling.feed(std::string_view(sjis).substr(fed, 4096));
    fed += 4096;
  }
  std::vector<double> t = take_turns(runs, {
      [&] { return timed([&] { guess(sjis, 1); }); },
      [&] { return timed([&] { guess(ascii, 1); }); },
      [&] { return timed([&] { guess(ascii, all); }); },
  }, median);
  std::printf("\nShift-JIS, the guess on one core: %.6f s (settled within its first %zu bytes), told %s\n", t[0],
              fed, name_of(guess(sjis, 1)));
  std::printf("%.1f MiB of ASCII, the guess: %.3f s on one core (%.1f GiB/s), %.3f s on %zu\n", mib(ascii.size()),
              t[1], mib(ascii.size()) / 1024 / t[1], t[2], all);
  return 0;
}
