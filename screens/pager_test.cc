// The pager in the program's own process: its output, taken apart into pages
// and rows, against the article's text lines as the log holds them.
#include "screens/pager.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "index/article_record.h"
#include "index/group_articles.h"
#include "index/scan_log.h"
#include "index/wide_layout.h"
#include "logs/log_source.h"
#include "platform/console.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "tests/log_builder.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"
#include "text/sjis.h"

namespace {

namespace fs = std::filesystem;

using Rows = std::vector<std::string>;

// What the pager wrote, as pages of rows: a page begins with the clear-screen
// sequence, a row with a cursor move to its first column.
std::vector<Rows> pages_of(const std::string& out) {
  std::vector<Rows> pages;
  size_t at = 0;
  while ((at = out.find("\x1b[2J", at)) != std::string::npos) {
    at += 4;
    size_t end = out.find("\x1b[2J", at);
    std::string page = out.substr(at, end == std::string::npos ? std::string::npos : end - at);
    Rows rows;
    size_t p = 0;
    while ((p = page.find("\x1b[", p)) != std::string::npos) {
      size_t h = page.find('H', p);
      if (page.find(';', p) > h) {  // the cursor sent home by the clear
        p = h;
        continue;
      }
      int row = std::stoi(page.substr(p + 2, page.find(';', p) - p - 2));
      size_t next = page.find("\x1b[", h);
      EXPECT_EQ(row, static_cast<int>(rows.size()) + 2) << "rows come in order, none skipped";
      rows.push_back(page.substr(h + 1, next == std::string::npos ? std::string::npos : next - h - 1));
      p = h;
    }
    pages.push_back(rows);
  }
  return pages;
}

// Shows one article with the keys pressed, and gives its pages as the bytes the
// console wrote, unconverted.
std::vector<Rows> pages_shown(const ArticleRecord& article, File& log, const std::string& presses) {
  int keys[2];
  EXPECT_EQ(pipe(keys), 0);
  EXPECT_EQ(write(keys[1], presses.data(), presses.size()), static_cast<ssize_t>(presses.size()));
  close(keys[1]);
  int out = ::open("pager.out", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  setenv("LC_ALL", "C", 1);
  console_init(keys[0], out);
  show_article(article, log);
  close(out);
  close(keys[0]);
  unsetenv("LC_ALL");
  console_init();
  return pages_of(read_bytes("pager.out"));
}

// With "x" pressed until it leaves.
std::vector<Rows> page_through(const ArticleRecord& article, File& log) {
  return pages_shown(article, log, std::string(4096, 'x'));
}

// The rows a text line takes on an 80-column screen: whole characters only, and
// an empty row for the line end after a row filled to the last column.
Rows rows_of_line(std::string line) {
  for (char& c : line) {
    if (c == '\t') c = ' ';  // as the console shows them
    else if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  Rows rows;
  std::string row;
  for (size_t i = 0; i < line.size();) {
    size_t width = is_lead_byte(static_cast<unsigned char>(line[i])) && i + 1 < line.size() ? 2 : 1;
    if (row.size() + width > 80) {
      rows.push_back(row);
      row.clear();
    }
    row += line.substr(i, width);
    i += width;
  }
  rows.push_back(row);
  if (row.size() == 80) rows.push_back("");
  return rows;
}

// The article's text lines, from its separator line up to the next line that
// begins with "=== ", as rows.
Rows expected_rows(const std::string& log, int32_t offset) {
  std::string text;
  for (char c : log.substr(static_cast<size_t>(offset))) {
    if (c != '\r') text += c;
  }
  Rows rows;
  size_t at = 0;
  bool first = true;
  while (at < text.size()) {
    size_t lf = text.find('\n', at);
    std::string line = text.substr(at, lf == std::string::npos ? std::string::npos : lf - at);
    if (!first && line.rfind("=== ", 0) == 0) break;
    first = false;
    for (const std::string& r : rows_of_line(line)) rows.push_back(r);
    if (lf == std::string::npos) break;
    at = lf + 1;
  }
  return rows;
}

Rows trimmed(Rows rows) {
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<ArticleRecord> index_of(const std::string& log_path) {
  return scanned_records(log_path);
}

void expect_every_article_whole(const std::string& log_path, int16_t rows) {
  vsize = rows;
  std::string log_bytes = read_bytes(log_path);
  File log;
  ASSERT_TRUE(log.open(log_path, "r"));
  for (const ArticleRecord& article : index_of(log_path)) {
    std::vector<Rows> pages = page_through(article, log);
    Rows shown;
    for (size_t p = 0; p < pages.size(); ++p) {
      EXPECT_LE(pages[p].size(), static_cast<size_t>(rows - 1));
      if (p + 1 < pages.size()) {
        EXPECT_EQ(pages[p].size(), static_cast<size_t>(rows - 1)) << "only the last page is short";
      }
      shown.insert(shown.end(), pages[p].begin(), pages[p].end());
    }
    EXPECT_FALSE(pages.empty());
    EXPECT_FALSE(pages.back().empty()) << "an empty page is never shown";
    ASSERT_EQ(trimmed(shown), trimmed(expected_rows(log_bytes, article.offset)))
        << log_path << ": article at " << article.offset << ", " << article.lines << " lines";
  }
  vsize = 23;
}

TEST(Pager, ShowsEveryArticleOfTheSampleLogsWhole) {
  for (const char* name : {"tests/fixtures/mixed_crlf.log", "tests/fixtures/plain_lf.log", "examples/sample.log"}) {
    fs::path log = fs::path(ZEB_SOURCE_DIR) / name;
    if (!fs::exists(log)) continue;
    ScratchDir dir;
    expect_every_article_whole(log.string(), 23);
  }
}

TEST(Pager, ShowsTrickyArticlesWholeAtAnyPageSize) {
  ScratchDir dir;
  const std::string kanji = "\x8A\xBF";
  std::vector<TestArticle> articles(5);
  articles[0].body = {std::string(80, 'a'), std::string(160, 'b'), "", std::string(80, 'c')};
  articles[1].body = {std::string(79, 'd') + kanji + "rest", std::string(78, 'e') + kanji, "last"};
  articles[2].header_end = std::string(79, '-');  // its empty first body line counts
  articles[2].body = {"", "after the empty line", ""};
  articles[3].extra_headers = {"X-Long: " + std::string(150, 'h'), "X-Longer: " + std::string(300, 'H')};
  articles[3].body = {"one", "two", "three"};
  articles[4].subject = "100% sure, %d %s %n";
  articles[4].body = {"50% of %d", std::string(79, 'f'), ""};
  write_bytes("tricky.log", log_text(articles));
  for (int16_t rows : {23, 2, 3, 7}) expect_every_article_whole("tricky.log", rows);
}

TEST(Pager, AHeaderThatEndsInsideALongLine) {
  // Lines are read 255 bytes at a time while the header is skipped, so a "---"
  // line of 300 bytes ends the header after its first 255: the body, and its
  // count, begin with the other 45 bytes.
  ScratchDir dir;
  TestArticle a;
  a.header_end = std::string(300, '-');
  a.body = {"body"};
  write_bytes("a.log", log_text({a}));
  std::vector<ArticleRecord> records = index_of("a.log");
  ASSERT_EQ(records[0].lines, 1 + 3 + 2);
  File log;
  ASSERT_TRUE(log.open("a.log", "r"));
  std::vector<Rows> pages = page_through(records[0], log);
  ASSERT_EQ(pages.size(), 1u);
  std::string dashes(80, '-');
  EXPECT_EQ(pages[0], (Rows{article_lines(a).substr(0, article_lines(a).find('\n')), "From:    " + a.from,
                            "Subject: " + a.subject, dashes, dashes, dashes, std::string(15, '-'),
                            std::string(45, '-'), "body"}));
}

TEST(Pager, APageDrawnAgainIsTheSamePage) {
  // A page that begins with a carried lead byte, then one that begins with the
  // uncounted line end after a full row: "p" with no editor draws each again.
  ScratchDir dir;
  TestArticle a;
  a.body.assign(20, "line");
  a.body.push_back(std::string(79, 'g') + "\x8A\xBF" + "tail");  // the character begins page 6
  a.body.insert(a.body.end(), 3, "x");
  a.body.push_back(std::string(80, 'h'));  // its line end begins page 7
  a.body.push_back(std::string(19, '.'));
  write_bytes("a.log", log_text({a}));
  std::vector<ArticleRecord> records = index_of("a.log");
  File log;
  ASSERT_TRUE(log.open("a.log", "r"));
  settings = Settings{};
  vsize = 6;
  std::vector<Rows> pages = pages_shown(records[0], log, "xxxxpxpxpx");
  vsize = 23;
  ASSERT_EQ(pages.size(), 10u);
  EXPECT_EQ(pages[4], pages[5]);
  EXPECT_EQ(pages[6], pages[7]);
  EXPECT_EQ(pages[8], pages[9]);
  EXPECT_EQ(pages[4].back(), std::string(79, 'g'));
  EXPECT_EQ(pages[6][0], "\x8A\xBF" "tail");
  EXPECT_EQ(pages[6].back(), std::string(80, 'h'));
  EXPECT_EQ(pages[8], (Rows{"", std::string(19, '.')}));
}

// An article of more than 32,767 screen lines is shown to its last line: in the
// standard layout, whose count stops at 32,767, read on to the body's end; in
// the wide one, by its count. Its pages are as any article's, the last one full
// and never followed by an empty one, whether another article or the end of the
// log comes after it.
TEST(Pager, AnArticleOfMoreThan32767LinesIsShownToItsLastLine) {
  ScratchDir dir;
  TestArticle big;
  // The separator, two header lines, "---" and these make 1,820 full pages.
  for (int i = 0; i < 40036; ++i) big.body.push_back("line " + std::to_string(i));
  for (bool last : {false, true}) {
    SCOPED_TRACE(last ? "the log ends after it" : "an article after it");
    const std::string text = log_text({big}) + (last ? "" : "=== <2> g\n---\n");
    write_bytes("standard.log", text);
    ArticleRecord standard = index_of("standard.log")[0];
    ASSERT_EQ(standard.lines, 32767);
    ASSERT_TRUE(standard.lines_at_most);
    ArticleRecord wide = wide_article("wide.log", text);
    ASSERT_EQ(wide.lines, 40040);
    for (const auto& [path, article] : {std::pair{"standard.log", standard}, std::pair{"wide.log", wide}}) {
      SCOPED_TRACE(path);
      File log;
      ASSERT_TRUE(log.open(path, "r"));
      std::vector<Rows> pages = pages_shown(article, log, std::string(2000, 'x'));
      ASSERT_EQ(pages.size(), 1820u);
      Rows shown;
      for (const Rows& page : pages) {
        ASSERT_EQ(page.size(), 22u);
        shown.insert(shown.end(), page.begin(), page.end());
      }
      ASSERT_EQ(shown, expected_rows(read_bytes(path), static_cast<int32_t>(article.offset)));
    }
  }
}

TEST(Pager, PageDownTurnsThePageAsXDoesAndTheOtherPagingKeysDoNothing) {
  ScratchDir dir;
  TestArticle a;
  for (int i = 0; i < 40; ++i) a.body.push_back("line " + std::to_string(i));
  write_bytes("a.log", log_text({a}));
  std::vector<ArticleRecord> records = index_of("a.log");
  File log;
  ASSERT_TRUE(log.open("a.log", "r"));
  auto times = [](int n, const std::string& keys) {
    std::string all;
    for (int i = 0; i < n; ++i) all += keys;
    return all;
  };
  for (int16_t rows : {23, 6, 2}) {
    SCOPED_TRACE(rows);
    vsize = rows;
    const std::vector<Rows> by_x = page_through(records[0], log);
    ASSERT_GT(by_x.size(), 1u);
    // Each ends the article on its last page, or the keys would run out first.
    EXPECT_EQ(pages_shown(records[0], log, times(1024, "\x1b[6~")), by_x);
    EXPECT_EQ(pages_shown(records[0], log, times(256, "\x1b[5~\x1b[H\x1bOH\x1b[1~\x1b[7~\x1b[F\x1bOF\x1b[4~\x1b[8~x")),
              by_x);
  }
  vsize = 23;
}

}  // namespace
