#include "replies/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "index/article_record.h"
#include "index/scan_log.h"
#include "index/wide_layout.h"
#include "logs/log_source.h"
#include "platform/file.h"
#include "settings/settings.h"
#include "tests/log_builder.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"

namespace {

std::string s(size_t n, char c = 'a') { return std::string(n, c); }
const std::string kKanji = "\x8A\xBF";  // 漢

// The articles' records come from the real scanner, so every case also proves
// that the writer stops where the scanner's count says the body ends.
class QuoteWriter : public testing::Test {
 protected:
  void SetUp() override {
    // Saved whole, so that a test may change the quote text itself, as the one with the empty text
    // does.
    saved_ = settings;
    settings.quote = "> ";
  }
  void TearDown() override { settings = saved_; }

  // Leaves the log under the name quote() opens, so a scan has to come before quote().
  std::vector<ArticleRecord> scan(const std::string& log_bytes) {
    write_bytes("log.txt", log_bytes);
    return scanned_records("log.txt");
  }

  // The reply file's bytes after quoting `article` from the log as it now lies.
  std::string quote(const ArticleRecord& article, const char* log_path = "log.txt") {
    File log, reply;
    EXPECT_TRUE(log.open(log_path, "r"));
    EXPECT_TRUE(reply.open("reply.txt", "w"));
    log.seek(article.offset);
    write_quote(log, reply, article.lines, article.lines_at_most);
    EXPECT_TRUE(reply.close());
    return read_bytes("reply.txt");
  }

  ScratchDir dir_;
  Settings saved_;
};

TestArticle with_body(int number, std::vector<std::string> body) {
  TestArticle a;
  a.number = number;
  a.body = std::move(body);
  return a;
}

// The last counted piece decides where copying stops. With a body of "a" and 80 bytes, the counter
// passes the article's count right after the 80 bytes, so their lone line feed is not copied and
// the expected text ends without one. With "x" after them the loop goes on, and copies that line
// feed as an uncounted piece without quote text.
TEST_F(QuoteWriter, WritesExactlyTheCountedBody) {
  TestArticle long_header = with_body(1, {"one"});
  long_header.extra_headers = {"X-Long: " + s(292)};  // 300 bytes: two lines to the count
  TestArticle no_header_end = with_body(2, {"more", "---"});
  no_header_end.header_end = "X-Not-The-End: y";
  const TestArticle next = with_body(9, {"next"});

  struct Case {
    const char* what;
    std::string log;
    size_t index;
    std::string quoted;  // LF line ends; CR LF on disk
  } cases[] = {
      {"short lines", log_text({with_body(1, {"one", "two"}), next}), 0, "> one\n> two\n"},
      {"an article after the first", log_text({with_body(1, {"one", "two"}), next}), 1, "> next\n"},
      {"80 bytes: the line feed alone, unquoted", log_text({with_body(1, {s(80), "x"}), next}), 0,
       "> " + s(80) + "\n> x\n"},
      {"100 bytes stay one quoted line", log_text({with_body(1, {s(100), "x"}), next}), 0,
       "> " + s(100) + "\n> x\n"},
      {"160 bytes stay one quoted line", log_text({with_body(1, {s(160), "x"}), next}), 0,
       "> " + s(160) + "\n> x\n"},
      {"200 bytes stay one quoted line", log_text({with_body(1, {s(200), "x"}), next}), 0,
       "> " + s(200) + "\n> x\n"},
      {"lead byte at byte 79 carried", log_text({with_body(1, {s(79) + kKanji + "yz", "x"}), next}), 0,
       "> " + s(79) + kKanji + "yz\n> x\n"},
      {"trail byte at byte 79 stays", log_text({with_body(1, {s(78) + kKanji, "x"}), next}), 0,
       "> " + s(78) + kKanji + "\n> x\n"},
      {"79 bytes then an empty line", log_text({with_body(1, {s(79), "", "x"}), next}), 0,
       "> " + s(79) + "\n\n> x\n"},
      {"empty line after a short one", log_text({with_body(1, {"a", "", "b"}), next}), 0,
       "> a\n> \n> b\n"},
      {"a body line beginning ---", log_text({with_body(1, {"---not the end", "x"}), next}), 0,
       "> ---not the end\n> x\n"},
      {"header line over 255 bytes", log_text({long_header, next}), 0, "> one\n"},
      {"--- followed by the next separator", log_text({with_body(1, {}), next}), 0, ""},
      {"--- followed by the end of the log", log_text({next, with_body(1, {})}), 1, ""},
      {"no --- before the end of the log", log_text({next, no_header_end}), 1, ""},
      {"last counted piece of 80 bytes", log_text({with_body(1, {"a", s(80)}), next}), 0,
       "> a\n> " + s(80)},
      {"last line without a line feed", log_text({with_body(1, {"one"})}) + "two", 0,
       "> one\n> two"},
      {"0x1A ends the log", log_text({with_body(1, {"one"})}) + "\x1A" "junk\r\n", 0, "> one\n"},
      {"percent signs", log_text({with_body(1, {"100% %s %d"})}), 0, "> 100% %s %d\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<ArticleRecord> records = scan(c.log);
    // A missing record has to end the test here, before the index below runs past the vector.
    ASSERT_LT(c.index, records.size());
    EXPECT_EQ(quote(records[c.index]), crlf(c.quoted));
  }
}

// The last body line has to be short: after a final piece of 80 bytes the line feed would not be
// copied, and the body would not come back unchanged.
TEST_F(QuoteWriter, EmptyQuoteTextCopiesTheBodyUnchanged) {
  settings.quote = "";
  const std::vector<std::string> body = {"one", s(100), "", s(79) + kKanji, s(80), "", "end"};
  std::vector<ArticleRecord> records = scan(log_text({with_body(1, body), with_body(2, {"next"})}));
  std::string expected;
  for (const std::string& line : body) expected += line + "\n";
  EXPECT_EQ(quote(records[0]), crlf(expected));
}

// The record still counts three body lines while the log now holds one. After "one" the counter is
// within that count, so only the reader's failure at the end of the log stops the loop.
TEST_F(QuoteWriter, StopsWhereALogCutShortSinceIndexingEnds) {
  std::vector<ArticleRecord> records = scan(log_text({with_body(1, {"one", "two", "three"})}));
  write_bytes("log.txt", log_text({with_body(1, {"one"})}));
  EXPECT_EQ(quote(records[0]), crlf("> one\n"));
}

// An article of more than 32,767 screen lines is quoted to its last line: in
// the standard layout, whose count stops at 32,767, read on to the body's end;
// in the wide one, by its count. A line of 80 bytes among them keeps its line
// end unquoted, as anywhere.
TEST_F(QuoteWriter, AnArticleOfMoreThan32767LinesIsQuotedWhole) {
  TestArticle big = with_body(1, {});
  std::string quoted;
  for (int i = 0; i < 40000; ++i) {
    big.body.push_back(i == 35000 ? s(80) : "line " + std::to_string(i));
    quoted += "> " + big.body.back() + "\n";
  }
  for (bool last : {false, true}) {
    SCOPED_TRACE(last ? "the log ends after it" : "an article after it");
    const std::string text = log_text({big}) + (last ? "" : "=== <2> g\n---\n");
    ArticleRecord standard = scan(text)[0];
    ASSERT_TRUE(standard.lines_at_most);
    EXPECT_EQ(quote(standard), crlf(quoted));
    ArticleRecord wide = wide_article("wide.log", text);
    ASSERT_EQ(wide.lines, 40004);
    EXPECT_FALSE(wide.lines_at_most);
    EXPECT_EQ(quote(wide, "wide.log"), crlf(quoted));
  }
}

// A reply file the disk cannot take (here /dev/full) ends the quote at the
// first write that fails, rather than read the rest of a long article for
// nothing, and says so.
TEST_F(QuoteWriter, AWriteThatFailsEndsTheQuote) {
  TestArticle big = with_body(1, {});
  for (int i = 0; i < 20000; ++i) big.body.push_back("line " + std::to_string(i) + " of a long article");
  const std::string text = log_text({big});
  ArticleRecord article = scan(text)[0];
  File log, reply;
  ASSERT_TRUE(log.open("log.txt", "r"));
  ASSERT_TRUE(reply.open("/dev/full", "w"));
  log.seek(article.offset);
  EXPECT_FALSE(write_quote(log, reply, article.lines, article.lines_at_most));
  EXPECT_LT(log.tell(), static_cast<int64_t>(text.size()) / 2) << "the quote went on";
  EXPECT_FALSE(reply.close());
}

}  // namespace
