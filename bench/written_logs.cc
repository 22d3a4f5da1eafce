/*
 * Builds each log whole in memory, then writes it to the temporary path that made_once hands to
 * the lambda. The file names carry the shape and the size, so that logs of different sizes stay
 * apart in one directory.
 */
#include "bench/written_logs.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "bench/bench_logs.h"

namespace fs = std::filesystem;

fs::path make_article_log(const fs::path& dir, uint64_t lines) {
  return made_once(dir / ("article-" + std::to_string(lines) + ".log"), [&](const fs::path& temporary) {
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
      // Five padded digits keep the lines equally long up to 99999.
      std::snprintf(number, sizeof number, "%05llu ", static_cast<unsigned long long>(i));
      text += number;
      text += kBody;
      text += " line of the long article #\r\n";
    }
    write_file(temporary, text);
  });
}

const char* stretch_name(Stretch stretch) {
  return stretch == Stretch::header_block ? "header block" : "body line";
}

fs::path make_stretch_log(const fs::path& dir, Stretch stretch, uint64_t bytes) {
  fs::path log = dir / (std::string(stretch == Stretch::header_block ? "header-block-" : "body-line-") +
                        std::to_string(bytes) + ".log");
  return made_once(log, [&](const fs::path& temporary) {
    const std::string article =
        "=== <1> fj.a, 95/01/02 00:00:00\r\nFrom:    a@b\r\nSubject: s\r\n---\r\nbody\r\n";
    std::string text;
    for (int i = 0; i < 100; ++i) text += article;
    if (stretch == Stretch::header_block) {
      // The loop adds pairs of a separator line and an "x" line, so no "---" comes before the
      // closing one; the last pair may take the text a little past `bytes`.
      text += "=== <2> fj.open, 95/01/02 00:00:00\r\nSubject: no end\r\n";
      while (text.size() < bytes) text += "=== <3> fj.taken, 95/01/02 00:00:00\r\nx\r\n";
      text += "--- at last\r\n";
    } else {
      text += "=== <2> fj.line, 95/01/02 00:00:00\r\nSubject: one line\r\n---\r\n";
      // `bytes` also counts the 100 articles and the header above; if these already reach it, the
      // unsigned subtraction would wrap round, so nothing is appended.
      text.append(bytes > text.size() ? bytes - text.size() : 0, 'x');
      text += "\r\n";
    }
    // These articles come on top of `bytes`, and give the scan ordinary input again after the
    // stretch.
    for (int i = 0; i < 100; ++i) text += article;
    write_file(temporary, text);
  });
}
