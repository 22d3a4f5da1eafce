// zeb --help, -h and --version: what someone types to learn what zeb is before
// giving it a log. They are answered only when no file has that name, so a log
// called "--help" is still opened as before, and they touch no file.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/paths.h"
#include "platform/program_path.h"
#include "settings/settings.h"

// Prints the usage, or the banner as the version, to standard output when the
// first argument asks for one; the result says whether it did, and then zeb has
// nothing more to do.
inline bool answer_usage(int argc, char** argv, std::string_view banner) {
  if (argc < 2) return false;
  const std::string_view first = argv[1];
  const bool help = first == "--help" || first == "-h";
  if ((!help && first != "--version") || path_exists(argv[1])) return false;
  std::string text(banner);
  if (help) {
    text = "Usage: zeb LOGFILE\n"
           "\n"
           "zeb shows a Netnews log, saved articles one after another, on the terminal:\n"
           "a menu of its newsgroups, a list of a newsgroup's articles and a pager for\n"
           "one article, from which you write a reply or a follow-up in your editor and\n"
           "add it to your PAD file.\n"
           "\n"
           "The log may be in Shift-JIS, EUC-JP, ISO-2022-JP or UTF-8, told from its\n"
           "bytes (or named by logcode in zeb.cfg), and packed with gzip, bzip2, xz,\n"
           "lzma, zstd or compress, told from its first bytes; a file or a stream\n"
           "(/dev/stdin, a pipe, a FIFO).\n"
           "\n"
           "Settings are read from " +
           settings_path(program_path(argc > 0 ? argv[0] : nullptr)) +
           ".\n"
           "The manual: man zeb once installed; man -l doc/zeb.1 in the source tree.\n";
  }
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  return true;
}
