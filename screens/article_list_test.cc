#include "screens/article_list.h"

#include <gtest/gtest.h>

#include <string>

#include "index/article_record.h"

namespace {

// The line keeps its 80 columns whatever the count: more than five digits, which
// only the wide layout holds, are shown cut down to thousands, millions or more.
TEST(ArticleList, LinesOfAnArticle) {
  const struct {
    int64_t lines;
    std::string field;
  } cases[] = {
      {7, "00007"},          {32767, "32767"},         {99999, "99999"},
      {100000, "0100k"},     {123456, "0123k"},        {9999999, "9999k"},
      {10000000, "0010M"},   {4294967295, "4294M"},    {int64_t{12345} << 30, "0013T"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lines_field(c.lines), c.field) << c.lines;
    ArticleRecord article;
    article.lines = c.lines;
    article.from = "Taro <taro@example.jp>";
    article.subject = "trains";
    std::string line = article_line(article);
    EXPECT_EQ(line, "<" + c.field + "> Taro <taro@exam  trains" + std::string(49, ' ')) << c.lines;
    EXPECT_EQ(line.size(), 80u);
  }
}

}  // namespace
