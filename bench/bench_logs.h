// The benchmarks' logs are made once in their data directory and kept for the
// next run, each beside a stamp of the size it was written at: a log without
// its stamp, or of another size, was cut short or changed and is written again.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What make_log is asked for.
struct LogShape {
  uint64_t articles;
  uint64_t groups;
  uint64_t bytes;
  bool long_lines = false;  // make_log --long-lines
  uint64_t big_group = 0;   // make_log --big-group, 0 for none
};

// The main log that both benchmarks measure is about as big as zeb takes:
// 65,535 articles, the most its index counts. The small one is the quick run's.
constexpr LogShape kMainLog{65535, 1000, 100ull << 20};
constexpr LogShape kSmallMainLog{2000, 100, 1ull << 20};

// Whether this run wrote a log: the system is then still writing the new files
// back, and the first runs are slow.
bool wrote_logs();

// `log` as it stands if it was made whole, else written by `write` under a
// temporary name, so that an interrupted run leaves no log that looks finished.
std::filesystem::path made_once(const std::filesystem::path& log,
                                const std::function<void(const std::filesystem::path& temporary)>& write);

// make_log's log of that shape in `dir`.
std::filesystem::path make_log(const std::filesystem::path& dir, const LogShape& shape);

// `log` made into another form, its path with `suffix` appended: `command`
// reads the log on its input and writes the form.
std::filesystem::path make_form(const std::filesystem::path& log, std::string_view suffix,
                                const std::vector<std::string>& command);

// A file written whole, or the benchmark ends; a file read whole, likewise.
void write_file(const std::filesystem::path& file, std::string_view bytes);
std::string read_file(const std::filesystem::path& file);

// Reads a file once, so that every run finds it in the page cache and the first
// run is not the only one that reads the disk.
void warm(const std::filesystem::path& file);

// The share of a file's pages in the page cache, 0 to 1: whether a log that
// takes much of the memory stayed there while it was measured.
double cached_share(const std::filesystem::path& file);
