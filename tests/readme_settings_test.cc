// The README's example zeb.cfg, read with zeb's own settings reader, gives what
// the README's table under it says: every key the table names holds its value,
// and every other setting keeps its default.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "settings/settings.h"
#include "tests/scratch_dir.h"
#include "tests/sjis_text.h"

namespace {

namespace fs = std::filesystem;

// The text between the line `begin` and the line `end` of the README.
std::string between(const std::string& readme, const std::string& begin, const std::string& end) {
  size_t from = readme.find(begin + "\n");
  size_t to = from == std::string::npos ? from : readme.find("\n" + end + "\n", from);
  if (to == std::string::npos) return {};
  from += begin.size() + 1;
  return readme.substr(from, to + 1 - from);
}

// Rows "| `key` | `value` ... |" of the table; the value is what stands between
// the first pair of backticks in the second column.
std::map<std::string, std::string> table(const std::string& rows) {
  std::map<std::string, std::string> values;
  size_t at = 0;
  while (at < rows.size()) {
    size_t eol = rows.find('\n', at);
    std::string row = rows.substr(at, eol - at);
    at = eol == std::string::npos ? rows.size() : eol + 1;
    if (!row.starts_with("| `")) continue;
    size_t key_end = row.find('`', 3);
    size_t value_begin = row.find('`', row.find('|', key_end) + 1);
    size_t value_end = row.find('`', value_begin + 1);
    if (value_end == std::string::npos) continue;
    values[row.substr(3, key_end - 3)] = row.substr(value_begin + 1, value_end - value_begin - 1);
  }
  return values;
}

TEST(ReadmeSettings, ExampleGivesItsTable) {
  const std::string readme = read_bytes(fs::path(ZEB_SOURCE_DIR) / "README.md");
  std::string cfg = between(readme, "<!-- example zeb.cfg -->\n```text", "```\n<!-- end example -->");
  std::map<std::string, std::string> expected =
      table(between(readme, "<!-- example settings -->", "<!-- end settings -->"));
  ASSERT_FALSE(cfg.empty()) << "README.md has no example zeb.cfg between its markers";
  ASSERT_FALSE(expected.empty()) << "README.md has no table of the example's settings";

  // The README is UTF-8; zeb.cfg is Shift-JIS with CR LF line ends.
  ScratchDir dir;
  std::string dos;
  for (char c : sjis(cfg)) dos += c == '\n' ? std::string("\r\n") : std::string(1, c);
  write_bytes(dir / "zeb.cfg", dos);
  const int16_t vsize_before = vsize;
  Settings read;
  load_settings(read, (dir / "zeb").string());
  const int16_t vsize_read = vsize;
  vsize = vsize_before;

  const std::map<std::string, std::string*> fields = {
      {"editor", &read.editor},   {"padfile", &read.padfile}, {"tempfile", &read.tempfile},
      {"quote", &read.quote},     {"fol_fwd", &read.fol_fwd}, {"fol_in", &read.fol_in},
      {"fol_back", &read.fol_back}, {"rpl_fwd", &read.rpl_fwd}, {"rpl_in", &read.rpl_in},
      {"rpl_back", &read.rpl_back},
  };
  for (const auto& [key, value] : expected) {
    EXPECT_TRUE(fields.contains(key) || key == "vsize") << "the table names an unknown key " << key;
  }
  for (const auto& [key, field] : fields) {
    auto row = expected.find(key);
    EXPECT_EQ(*field, row == expected.end() ? std::string() : sjis(row->second)) << key;
  }
  auto row = expected.find("vsize");
  EXPECT_EQ(vsize_read, row == expected.end() ? 23 : std::stoi(row->second)) << "vsize";
}

}  // namespace
