#include "index/scan_log.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <iterator>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "index/article_record.h"
#include "logs/log_source.h"
#include "platform/console.h"
#include "tests/console_testing.h"
#include "tests/log_codes.h"
#include "tests/log_builder.h"
#include "tests/scanned_records.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"

namespace {

// Scans a log written from `text` (LF line ends turned into CR LF unless `lf`)
// and gives the scanner's records.
std::vector<ArticleRecord> scan(const std::string& text, bool lf = false) {
  write_bytes("log.txt", lf ? text : crlf(text));
  std::vector<ArticleRecord> records = scanned_records("log.txt");
  EXPECT_EQ(article_count, records.size());
  return records;
}

std::string s(size_t n, char c = 'a') { return std::string(n, c); }

const std::string kArticle =
    "=== <101> fj.rec.rail, 95/01/02 00:00:00\n"
    "From:    Taro <taro@example.jp>\n"
    "Subject: trains\n"
    "---\n"
    "one\n"
    "two\n"
    "three\n";

TEST(ScanLog, WritesTheRecordByteForByte) {
  ScratchDir dir;
  write_bytes("log.txt",
              "preamble\r\n"
              "=== <258> fj.test, x\r\n"
              "From:    a@b (A)\r\n"
              "Subject: s\r\n"
              "Message-Id:   <m@b>\r\n"
              "---\r\n"
              "body\r\n");
  ScannedArticles scanned = scan_log(LogSource("log.txt"));
  ArticleBytes want{};
  auto put = [&](size_t at, std::string_view text) { text.copy(reinterpret_cast<char*>(&want[at]), text.size()); };
  want[0] = 1;                       // live
  want[4] = 0x02, want[5] = 0x01;    // number 258, little-endian
  put(6, "fj.test");
  put(46, "a@b");
  put(126, "a@b (A)");
  put(226, "s");
  put(306, "<m@b>");
  want[386] = 10;                    // offset: after "preamble\r\n"
  want[390] = 6;                     // lines
  std::string bytes = record_bytes(scanned);
  ASSERT_EQ(bytes.size(), want.size());
  EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(want.data()), want.size()));
}

TEST(ScanLog, RecordsEachArticleWithItsPlaceAndCount) {
  ScratchDir dir;
  std::vector<ArticleRecord> r = scan(
      "lines before the first article\n"
      "are no article\n" +
      kArticle +
      "=== <102> fj.comp\n"
      "Message-Id:   <x@y>\n"
      "---\n"
      "=== <103> fj.rec.rail\n"
      "---------------------\n"
      "last line without a line feed");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].seq, 0);
  EXPECT_EQ(r[0].live, 1);
  EXPECT_EQ(r[0].number, 101);
  EXPECT_EQ(r[0].group, "fj.rec.rail");
  EXPECT_EQ(r[0].from, "Taro <taro@example.jp>");
  EXPECT_EQ(r[0].address, "taro@example.jp");
  EXPECT_EQ(r[0].subject, "trains");
  EXPECT_EQ(r[0].message_id, "");
  EXPECT_EQ(r[0].offset, 48);  // CR bytes included
  EXPECT_EQ(r[0].lines, 7);    // separator, two headers, "---", three body lines
  EXPECT_EQ(r[1].seq, 1);
  EXPECT_EQ(r[1].message_id, "<x@y>");
  EXPECT_EQ(r[1].lines, 3);    // an empty body
  EXPECT_EQ(r[1].offset, r[0].offset + static_cast<int32_t>(kArticle.size() + 7));
  EXPECT_EQ(r[2].lines, 3);    // the last line counts without its line feed
}

TEST(ScanLog, LinesThatAreNoArticleEndTheBodyBefore) {
  ScratchDir dir;
  std::vector<ArticleRecord> r = scan(kArticle +
                                      "=== <5> inbox, mail from x\n"
                                      "=== <9> fj.rec.rail\n"  // swallowed: no separator is looked at before the next one
                                      "---\n" +
                                      kArticle +
                                      "=== <7> fj.x (deleted)\n"
                                      "text\n" +
                                      kArticle +
                                      "=== end of log\n"
                                      "=== <8> g\n"
                                      "---\n");
  ASSERT_EQ(r.size(), 5u);
  for (int i : {0, 2, 3}) EXPECT_EQ(r[i].lines, 7) << i;
  EXPECT_EQ(r[1].number, 9);  // the separator right after the non-article line still opens one
  EXPECT_EQ(r[4].number, 8);
}

TEST(ScanLog, CancelledArticlesTakeNoRecord) {
  ScratchDir dir;
  std::vector<ArticleRecord> r = scan(kArticle +
                                      "=== <102> fj.rec.rail\n"
                                      "Subject: oops\n"
                                      "\x81\xA6\x83L\x83\x83\x83\x93\x83Z\x83\x8B\n"
                                      "---\n"
                                      "body\n" +
                                      kArticle);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].seq, 1);
  EXPECT_EQ(r[1].number, 101);
}

TEST(ScanLog, HeaderBlocks) {
  ScratchDir dir;
  std::vector<ArticleRecord> r = scan(
      "=== <1> g\n"
      "From: one blank <x@y>\n"
      "FROM:    capitals <x@y>\n"
      "Subject: first\n"
      "From:    first@x\n"
      "Subject: second\n"
      "From:    Second <second@x>\n"
      "X-Long: " + s(112) + "\n"    // 120 bytes: one line, though two rows
      "X-Longer: " + s(290) + "\n"  // read in two parts: two lines
      "---\n"
      "body\n"
      // No "---": the header block runs on over the next separator.
      "=== <2> g\n"
      "Subject: two\n"
      "=== <3> g\n"
      "Subject: three\n"
      "---\n"
      "body\n"
      "=== <4> g\n"
      "Subject: the log ends in the header\n");
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].subject, "second");
  EXPECT_EQ(r[0].from, "Second <second@x>");
  EXPECT_EQ(r[0].address, "second@x");
  EXPECT_EQ(r[0].lines, 1 + 10 + 1);
  EXPECT_EQ(r[1].number, 2);
  EXPECT_EQ(r[1].subject, "three");
  EXPECT_EQ(r[1].lines, 1 + 4 + 1);
  EXPECT_EQ(r[2].lines, 2);
}

TEST(ScanLog, BodiesCountInScreenLines) {
  ScratchDir dir;
  const std::string kanji = "\x8A\xBF";
  std::vector<ArticleRecord> r = scan(
      "=== <1> g\n---\n" + s(80) + "\n" +    // 1: its line feed alone does not count
      s(81) + "\n" +                          // 2
      s(79) + kanji + "\n" +                  // 2: the character moves to the next row
      s(79) + "\n\n" +                        // 1: the empty line after 80 bytes is the line end
      "\n" +                                  // 1
      s(79) + "x" + "=== <9> g\n" +           // 1, then a piece that begins with "=== "
      "=== <2> g\n---\n");
  ASSERT_GE(r.size(), 2u);
  EXPECT_EQ(r[0].lines, 2 + 8);
}

// Bodies of plain single-byte lines counted by a model of the screen rows: a line
// of L bytes takes L / 80 + 1 pieces of 80 bytes with its line feed, and a piece
// that is a line feed alone right after a full piece counts no row. The lengths around 64 (a block of the
// scanner's loop), 79 and 80 land everywhere in the blocks, empty lines after
// them, lines that begin with "=", CR LF and LF, with the log cut into chunks or
// not.
TEST(ScanLog, BodyCountsAgreeWithTheScreenRows) {
  ScratchDir dir;
  const size_t kLengths[] = {0, 0, 0, 1, 2, 3, 4, 5, 20, 47, 62, 63, 64, 65, 66, 78, 79, 79, 80, 81, 127, 128, 159, 160, 161, 300};
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    bool with_cr = round % 2 == 1;
    std::string log;
    std::vector<int> want;
    for (int article = 0; article < 30; ++article) {
      log += "=== <" + std::to_string(article) + "> g\n---\n";
      int rows = 2;  // the separator and "---"
      bool after_full_row = false;
      int lines = static_cast<int>(random() % 12);
      for (int i = 0; i < lines; ++i) {
        size_t length = kLengths[random() % std::size(kLengths)];
        std::string line(length, static_cast<char>('a' + random() % 26));
        if (length > 0 && random() % 5 == 0) line[0] = '=';
        if (length == 0) {
          rows += after_full_row ? 0 : 1;
        } else {
          rows += static_cast<int>(length / 80) + (length % 80 == 0 ? 0 : 1);
        }
        after_full_row = length % 80 == 79;
        log += line + "\n";
      }
      want.push_back(rows);
    }
    write_bytes("log.txt", with_cr ? crlf(log) : log);
    for (ScanPlan plan : {ScanPlan{0, 1}, ScanPlan{static_cast<int64_t>(1 + random() % 300), 3}}) {
      std::vector<ArticleRecord> r = scanned_records("log.txt", plan);
      ASSERT_EQ(r.size(), want.size()) << "round " << round;
      for (size_t i = 0; i < r.size(); ++i) {
        ASSERT_EQ(r[i].lines, want[i]) << "round " << round << ", article " << i << ", chunks of " << plan.chunk_bytes;
      }
    }
  }
}

TEST(ScanLog, TextsAreCutToTheirFieldsAtACharacterBoundary) {
  ScratchDir dir;
  const std::string kanji = "\x8A\xBF";
  std::string group = s(38) + kanji + "xyz";  // the character would straddle byte 39
  std::string subject = s(78) + kanji;        // the character would straddle byte 79
  std::string from = s(95) + " <" + s(90) + "@example.jp>";
  std::vector<ArticleRecord> r = scan("=== <1> " + group + ", x\n"
                                      "Subject: " + subject + "\n"
                                      "From:    " + from + "\n"
                                      "---\n"
                                      "=== <1>\n"          // nothing after ">"
                                      "From:    Nobody\n"  // no "@"
                                      "---\n");
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].group, s(38));
  EXPECT_EQ(r[0].subject, s(78));
  EXPECT_EQ(r[0].from, s(95) + " <" + s(2));
  EXPECT_EQ(r[0].address, s(79));
  EXPECT_EQ(r[1].group, "");
  EXPECT_EQ(r[1].address, "");
}

TEST(ScanLog, AnArticleOfMoreThan32767LinesCountsAsTheMost) {
  ScratchDir dir;
  std::string body;
  for (int i = 0; i < 40000; ++i) body += "x\n";
  std::vector<ArticleRecord> r = scan("=== <1> g\n---\n" + body + kArticle, true);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].lines, 32767);
  EXPECT_EQ(r[1].lines, 7);
}

// The log cut into chunks, scanned on several threads and joined, gives the
// records of one scan from the start, wherever the cuts fall: inside a header
// block without "---" that takes in the separators after it, in the parts of a
// long line, after a 0x1A that ends the log, among CR and NUL bytes, in lines
// over 4 KiB, and past the most articles the standard layout holds.
TEST(ScanLog, ChunksGiveWhatOneScanGives) {
  ScratchDir dir;
  std::string article = "=== <7> fj.a\r\nFrom:    a@b\r\nSubject: s\r\n---\r\nbody\r\n=== not one\r\n";
  std::string many;
  for (int i = 0; i < 300; ++i) many += article;
  std::string headless = "=== <1> fj.open\r\nSubject: no end\r\n";
  for (int i = 0; i < 40; ++i) headless += "=== <2> fj.taken\r\nx\r\n";
  headless += "--- at last\r\n" + many;
  std::string long_lines;
  for (int i = 0; i < 60; ++i) long_lines += "=== <3> fj.l\r\n---\r\n" + s(300) + "=== <4> fj.mid\r\n" + s(600, 'b') + "\r\n";
  std::string tiny;
  for (int i = 0; i < 65600; ++i) tiny += "=== <5> g\n---\n";
  const struct {
    const char* what;
    std::string log;
  } cases[] = {
      {"plain articles", many},
      {"a header block without ---", headless},
      {"long lines read in parts", long_lines},
      {"a 0x1A ends the log", many + "\x1A" + many},
      {"CR bytes inside lines", many + "=== <9> fj.cr\r\r\n\r---\r\nbo\rdy\r\n" + many},
      {"NUL bytes", many + "=== <9> fj.nul\r\nSubject: a" + std::string(1, '\0') + "b\r\n---\r\nx\0y\r\n" + many},
      {"lines over 4 KiB", many + "=== <9> fj.long\r\n---\r\n" + s(5000) + "=== <9> g\r\n" + s(9000) + "\r\n" + many},
      {"more articles than the index holds", tiny},
  };
  for (const auto& c : cases) {
    write_bytes("log.txt", c.log);
    std::string one = record_bytes(scan_log(LogSource("log.txt"), ScanPlan{0, 1}));
    for (int64_t chunk : {37, 500, 4096}) {
      EXPECT_EQ(record_bytes(scan_log(LogSource("log.txt"), ScanPlan{chunk, 3})), one) << c.what << ", chunks of " << chunk;
    }
  }
}

// A stream scanned on several threads while it is still being copied, its bytes
// coming a few at a time: the records of one scan of the whole log, wherever the copy stood when each chunk was scanned, also where a header
// block without "---" or a line of megabytes runs far past the copy's end. The
// first article's kana tells Shift-JIS at once, so that the copy grows for the
// scan from there; a stream in EUC-JP is converted once whole, while the scan's
// threads wait, and gives what its Shift-JIS gives.
TEST(ScanLog, AStreamScannedAsItIsCopiedGivesWhatOneScanGives) {
  ScratchDir dir;
  std::string article = "=== <7> fj.a\r\nFrom:    a@b\r\nSubject: s\r\n---\r\nbody\r\n=== not one\r\n";
  std::string many = "=== <6> fj.a\r\nSubject: \x82\xA0\r\n---\r\nbody\r\n";
  while (many.size() < (3 << 20)) many += article;
  std::string headless = "=== <1> fj.open\r\nSubject: no end\r\n";
  while (headless.size() < (2 << 20)) headless += "=== <2> fj.taken\r\nx\r\n";
  const struct {
    const char* what;
    std::string log;
    LogCode code;  // what the stream is in
  } cases[] = {
      {"plain articles", many, LogCode::sjis},
      {"a header block without --- over megabytes", many + headless + "--- at last\r\n" + many, LogCode::sjis},
      {"a line of megabytes", many + "=== <9> fj.long\r\n---\r\n" + s(3 << 20) + "\r\n" + many, LogCode::sjis},
      {"a 0x1A ends the log", many + "\x1A" + many, LogCode::sjis},
      {"in EUC-JP", many, LogCode::euc},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("log.txt", c.log);
    const std::string one = record_bytes(scan_log(LogSource("log.txt"), ScanPlan{0, 1}));
    const std::string stream = in_code(c.log, c.code);
    for (int64_t chunk : {int64_t{4096}, int64_t{1} << 20}) {
      int ends[2];
      ASSERT_EQ(pipe(ends), 0);
      std::thread writer([&] {
        std::mt19937 random(7);
        for (size_t at = 0; at < stream.size();) {
          size_t n = std::min<size_t>(stream.size() - at, 1 + random() % 200000);
          ssize_t done = write(ends[1], stream.data() + at, n);
          if (done <= 0) break;
          at += static_cast<size_t>(done);
          if (random() % 4 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        close(ends[1]);
      });
      {
        LogSource source("/dev/fd/" + std::to_string(ends[0]));
        EXPECT_TRUE(record_bytes(scan_log(source, ScanPlan{chunk, 4})) == one) << "chunks of " << chunk;
      }
      writer.join();
      close(ends[0]);
    }
  }
}

// A stream in another code whose converted copy cannot be begun, once the scan's
// threads wait for it (TMPDIR gone since its own copy was made): they are
// stopped, the copy-failed message ends the program, and no index file is left.
TEST(ScanLogDeathTest, AConvertedCopyThatCannotBeBegunLeavesNoIndexFile) {
  ScratchDir dir;
  const std::string log = in_code("=== <1> fj.a\nSubject: \x82\xA0\n---\nbody\n", LogCode::euc);
  EXPECT_EXIT(
      {
        int out = ::open("console.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        setenv("LC_ALL", "C", 1);
        console_init(-1, out);
        std::filesystem::create_directory("tmp");
        setenv("TMPDIR", "tmp", 1);
        int ends[2];
        if (pipe(ends) != 0 || write(ends[1], log.data(), log.size()) != static_cast<ssize_t>(log.size())) {
          std::exit(2);
        }
        close(ends[1]);
        LogSource source("/dev/fd/" + std::to_string(ends[0]));
        std::filesystem::remove("tmp");
        scan_log(source, ScanPlan{4096, 4});
        std::exit(0);
      },
      testing::ExitedWithCode(1), "");
  EXPECT_EQ(utf8(read_bytes("console.out")),
            "ログファイルを解析中です....\nログの一時コピーを tmp に書き込めません。空き容量を確かめてください。\n");
  EXPECT_FALSE(std::filesystem::exists(kArticleIndexFile));
}

// A terminating signal during the scan ends it on every thread: the threads are
// stopped and joined, and the end goes on up to the driver.
TEST(ScanLog, ASignalEndsTheScanOnEveryThread) {
  ScratchDir dir;
  std::string log;
  for (int i = 0; i < 3000; ++i) log += "=== <1> g\nSubject: s\n---\nbody\nmore\n";
  write_bytes("log.txt", log);
  ConsoleForTest console;
  console_start();
  raise(SIGTERM);
  try {
    scan_log(LogSource("log.txt"), ScanPlan{4096, 4});
    ADD_FAILURE() << "the scan went on";
  } catch (const EndRequest& end) {
    EXPECT_EQ(end.status, 128 + SIGTERM);
  }
}

}  // namespace
