// make_log writes a Netnews log in Shift-JIS such as zeb reads: articles of many
// newsgroups, interleaved, with the oddities of real logs mixed in at small rates.
// The same arguments give the same bytes on every machine: the random numbers come
// from our own generator, all arithmetic on them is integer, and no expression
// makes two draws, since C++ leaves the order of the operands of + (and of a
// call's arguments) to the compiler.
//
//   make_log --articles N --groups G [--bytes B] [--seed S] [--lf] [--long-lines]
//            [--big-group K] OUT
//
// N counts the articles a reader records: separator lines whose header block ends
// at a "---" line without a cancel marker. Cancelled articles and the non-article
// "=== <" lines come on top of N. B (with an optional k, M or G suffix) sets the
// mean body length so that the file comes out at about B bytes. --long-lines
// writes Japanese as it is often written, in long unwrapped lines: a tenth of all
// lines 81 to 200 bytes long, and half the bytes double-byte. --big-group gives K
// of the N articles to the group of the first one, the first group of a reader's
// menu, and shares the rest among the others.

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "bench/log_words.h"

namespace {

// ---- Rates, per thousand -----------------------------------------------------

// Before an article.
constexpr int kCancelledRate = 20;     // a cancelled article comes first
constexpr int kNonArticleRate = 20;    // an "=== <" line that opens no article
// In an article.
constexpr int kJapaneseRate = 650;     // the body is Japanese rather than English
constexpr int kLongLinesJapaneseRate = 730;  // with --long-lines
constexpr int kLongLineRate = 130;     // with --long-lines: a long line, as below
constexpr int kReplyRate = 350;        // "Re:", References and a quoted opening
constexpr int kCrosspostRate = 80;
constexpr int kLongHeaderRate = 50;    // a Path line over 80 bytes
constexpr int kLongSubjectRate = 30;   // a Subject text over 79 bytes
constexpr int kFromWithoutAtRate = 20;
constexpr int kFakeRuleRate = 15;      // a body line beginning "=== "
constexpr int kSignatureRate = 700;
// Body without --bytes, in bytes.
constexpr int kDefaultBodyBytes = 900;
// The lengths of the long lines of --long-lines, in bytes: unwrapped Japanese
// prose as users write it, past the 80 columns of a screen line.
constexpr int kLongLineShortest = 81, kLongLineLongest = 200;

[[noreturn]] void die(const char* message, const char* detail = "") {
  std::fprintf(stderr, "make_log: %s%s\n", message, detail);
  std::exit(1);
}

// ---- Random numbers ----------------------------------------------------------

// splitmix64: tiny, fast, and its output is fixed by its definition alone.
class Random {
 public:
  explicit Random(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The modulo bias is far below anything a log would show.
  uint64_t below(uint64_t n) { return next() % n; }
  int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
  bool chance(int per_thousand) { return static_cast<int>(below(1000)) < per_thousand; }
  template <typename T, size_t n>
  const T& pick(const T (&items)[n]) { return items[below(n)]; }
  template <typename T>
  const T& pick(const std::vector<T>& items) { return items[below(items.size())]; }

 private:
  uint64_t state_;
};

// ---- Vocabulary in Shift-JIS -------------------------------------------------

using Words = std::vector<std::string>;

class ToShiftJis {
 public:
  ToShiftJis() : cd_(iconv_open("CP932", "UTF-8")) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) die("this system's iconv cannot write CP932");
  }
  ~ToShiftJis() { iconv_close(cd_); }
  std::string operator()(std::string_view utf8) {
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t in_left = utf8.size();
    char* to = out.data();
    size_t to_left = out.size();
    if (iconv(cd_, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1))
      die("no Shift-JIS for the word ", std::string(utf8).c_str());
    out.resize(out.size() - to_left);
    return out;
  }
  template <size_t n>
  Words all(const std::string_view (&items)[n]) {
    Words out;
    for (std::string_view item : items) out.push_back((*this)(item));
    return out;
  }

 private:
  iconv_t cd_;
};

struct Person {
  std::string kanji;   // 山田 太郎
  std::string romaji;  // Taro Yamada
  std::string user;    // yamada
};

struct Vocabulary {
  Words nouns, short_nouns, particles, endings, subject_tags, english;
  Words organizations, newsreaders, code_lines, percent_lines, fake_rules;
  Words cancel_markers, unrecorded_notes, froms_without_at, preamble;
  std::vector<Person> people;
};

Vocabulary load_vocabulary() {
  namespace w = log_words;
  ToShiftJis sjis;
  Vocabulary v;
  v.nouns = sjis.all(w::kNouns);
  v.short_nouns = sjis.all(w::kShortNouns);
  v.particles = sjis.all(w::kParticles);
  v.endings = sjis.all(w::kEndings);
  v.subject_tags = sjis.all(w::kSubjectTags);
  v.english = sjis.all(w::kEnglishWords);
  v.organizations = sjis.all(w::kOrganizations);
  v.newsreaders = sjis.all(w::kNewsreaders);
  v.code_lines = sjis.all(w::kCodeLines);
  v.percent_lines = sjis.all(w::kPercentLines);
  v.fake_rules = sjis.all(w::kFakeRules);
  v.cancel_markers = sjis.all(w::kCancelMarkers);
  v.unrecorded_notes = sjis.all(w::kUnrecordedNotes);
  v.froms_without_at = sjis.all(w::kFromsWithoutAt);
  v.preamble = sjis.all(w::kPreamble);
  for (const w::Name& family : w::kFamilyNames)
    for (const w::Name& given : w::kGivenNames)
      v.people.push_back({sjis(family.kanji) + " " + sjis(given.kanji),
                          std::string(given.romaji) + " " + char(family.romaji[0] - 32) +
                              std::string(family.romaji.substr(1)),
                          std::string(family.romaji)});
  return v;
}

// ---- Newsgroups --------------------------------------------------------------

constexpr size_t kMaxGroupName = 39;  // the index keeps 39 bytes and a NUL

std::vector<std::string> make_group_names(size_t count, Random& random) {
  namespace w = log_words;
  std::vector<std::string> names;
  std::unordered_set<std::string> taken;
  auto take = [&](std::string name) {
    if (name.size() <= kMaxGroupName && taken.insert(name).second) names.push_back(name);
  };
  for (std::string_view name : w::kGroups) {
    if (names.size() == count) return names;
    take(std::string(name));
  }
  // Put names together from parts; once those run thin, number them.
  for (size_t tries = 0; names.size() < count; ++tries) {
    std::string name(random.pick(w::kGroupTops));
    name += ".";
    name += random.pick(w::kGroupMiddles);
    name += ".";
    name += random.pick(w::kGroupLeaves);
    if (random.chance(400)) name += "." + std::string(random.pick(w::kGroupTails));
    if (tries > 20 * count) name += ".g" + std::to_string(names.size());
    take(name);
  }
  return names;
}

// The index of the first cumulative weight above a draw below the last one.
uint32_t pick_weighted(const std::vector<uint64_t>& cumulative, Random& random) {
  uint64_t r = random.below(cumulative.back());
  size_t low = 0, high = cumulative.size() - 1;
  while (low < high) {
    size_t mid = (low + high) / 2;
    if (cumulative[mid] > r) high = mid; else low = mid + 1;
  }
  return static_cast<uint32_t>(low);
}

// Running sums of the weights, as pick_weighted takes them.
std::vector<uint64_t> cumulative_weights(const std::vector<uint64_t>& weights) {
  std::vector<uint64_t> cumulative(weights.size());
  uint64_t total = 0;
  for (size_t g = 0; g < weights.size(); ++g) cumulative[g] = total += weights[g];
  return cumulative;
}

// Which group each article goes to: every group at least once, the rest by
// weights falling as 1/rank over the groups in a shuffled order, so a few groups
// are big and many small, and all of them are interleaved through the log.
// With `big` (0 for none), the first group gets exactly that many, the log's
// first article among them, and the others share the rest so; the cancelled
// articles and the crossposts, drawn from `cumulative` later, fall on it as
// often as its articles do.
std::vector<uint32_t> deal_articles(size_t articles, size_t groups, size_t big, Random& random,
                                    std::vector<uint64_t>& cumulative) {
  std::vector<uint32_t> rank(groups);
  for (size_t i = 0; i < groups; ++i) rank[i] = static_cast<uint32_t>(i);
  for (size_t i = groups; i > 1; --i) std::swap(rank[i - 1], rank[random.below(i)]);
  std::vector<uint64_t> weights(groups);
  for (size_t g = 0; g < groups; ++g) weights[g] = 1'000'000'000ull / (rank[g] + 1);
  uint64_t others = cumulative_weights(weights).back() - weights[0];
  if (big != 0) weights[0] = 0;
  cumulative = cumulative_weights(weights);

  std::vector<uint32_t> deal(articles);
  size_t dealt = 0;
  for (; dealt < big; ++dealt) deal[dealt] = 0;
  for (size_t g = big != 0 ? 1 : 0; g < groups; ++g) deal[dealt++] = static_cast<uint32_t>(g);
  for (; dealt < articles; ++dealt) deal[dealt] = pick_weighted(cumulative, random);
  for (size_t i = articles; i > 1; --i) std::swap(deal[i - 1], deal[random.below(i)]);
  if (big == 0) return deal;

  std::swap(deal[0], *std::find(deal.begin(), deal.end(), 0u));
  weights[0] = groups == 1 ? 1 : others * big / (articles - big);
  cumulative = cumulative_weights(weights);
  return deal;
}

// ---- Dates -------------------------------------------------------------------

struct Moment {
  int year, month, day, hour, minute, second, weekday;  // weekday 0 = Sunday
};

// Seconds since 1995-01-01 00:00 into a calendar date (days-to-civil after Howard
// Hinnant), all in integers.
Moment moment_at(int64_t seconds) {
  int64_t days = seconds / 86400 + 9131;  // 1995-01-01 counted from 1970-01-01
  int64_t in_day = seconds % 86400;
  Moment m{};
  m.weekday = static_cast<int>((days + 4) % 7);
  int64_t z = days + 719468;
  int64_t era = z / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  m.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  m.year = static_cast<int>(yoe + era * 400 + (m.month <= 2));
  m.hour = static_cast<int>(in_day / 3600);
  m.minute = static_cast<int>(in_day / 60 % 60);
  m.second = static_cast<int>(in_day % 60);
  return m;
}

// ---- Text --------------------------------------------------------------------

// Japanese or English words in the order of sentences, carried on from one line
// to the next as a real body wraps its sentences: a word that does not fit on a
// line opens the next one.
class Prose {
 public:
  Prose(const Vocabulary& words, Random& random) : v_(words), random_(random) {}

  // Appends words while they fit within `length` bytes, then, when `exact`,
  // closes the gap with nouns that fit, one-character nouns (or dots) and a
  // half-width stop.
  void fill(std::string& line, size_t length, bool japanese, bool exact) {
    std::string& pending = japanese ? japanese_pending_ : english_pending_;
    for (;;) {
      if (pending.empty()) pending = japanese ? next_japanese() : next_english();
      size_t blank = japanese ? 0 : needs_blank(line);
      if (line.size() + blank + pending.size() > length) break;
      line.append(blank, ' ');
      line += pending;
      pending.clear();
    }
    if (!exact) return;
    for (int tries = 0; japanese && tries < 8; ++tries) {
      const std::string& noun = random_.pick(v_.nouns);
      if (line.size() + noun.size() <= length) line += noun;
    }
    while (japanese && line.size() + 2 <= length) line += random_.pick(v_.short_nouns);
    if (line.size() < length) line.append(length - line.size(), japanese ? '\xA1' : '.');  // ｡
  }

  // Drops what was carried over, so that a Subject opens with a noun.
  void new_sentence() {
    japanese_pending_.clear();
    english_pending_.clear();
    step_ = 0;
    sentence_start_ = true;
  }

  // Appends words until the line is longer than `bytes`.
  void extend(std::string& line, size_t bytes, bool japanese) {
    while (line.size() <= bytes) {
      if (!japanese) line.append(needs_blank(line), ' ');
      line += japanese ? next_japanese() : next_english();
    }
  }

 private:
  std::string_view next_japanese() {
    if (step_ == 0) left_ = random_.between(1, 4);
    ++step_;
    if (step_ % 2 == 1) return random_.pick(v_.nouns);
    if (--left_ > 0) return random_.pick(v_.particles);
    step_ = 0;
    return random_.pick(v_.endings);
  }

  static size_t needs_blank(const std::string& line) {
    return !line.empty() && line.back() != ' ';
  }

  // An English word, a capital after a full stop.
  std::string_view next_english() {
    word_ = random_.pick(v_.english);
    if (sentence_start_) word_[0] = static_cast<char>(word_[0] - 32);
    sentence_start_ = random_.chance(120);
    if (sentence_start_) word_ += random_.chance(150) ? "?" : ".";
    return word_;
  }

  const Vocabulary& v_;
  Random& random_;
  int step_ = 0, left_ = 0;
  bool sentence_start_ = true;
  std::string word_, japanese_pending_, english_pending_;
};

// ---- The log -----------------------------------------------------------------

struct Options {
  uint64_t articles = 0;
  uint64_t groups = 0;
  uint64_t bytes = 0;  // 0: bodies of the default length
  uint64_t seed = 1;
  bool lf = false;
  bool long_lines = false;
  uint64_t big_group = 0;  // 0: the first group is dealt like the others
  const char* out = nullptr;
};

struct Group {
  std::string name;
  int next_number;
  uint64_t recorded = 0;
};

class LogWriter {
 public:
  LogWriter(const Options& options, const Vocabulary& words)
      : o_(options), v_(words), random_(options.seed), prose_(words, random_),
        eol_(options.lf ? "\n" : "\r\n") {}

  void write(FILE* out) {
    out_ = out;
    std::vector<std::string> names = make_group_names(o_.groups, random_);
    for (std::string& name : names)
      groups_.push_back({std::move(name), random_.between(1, 20000)});
    std::vector<uint32_t> deal = deal_articles(o_.articles, o_.groups, o_.big_group, random_, weights_);

    write_preamble();
    for (uint64_t i = 0; i < o_.articles; ++i) {
      index_ = i;
      if (random_.chance(kCancelledRate)) {
        write_article(pick_group(), Kind::cancelled);
        ++cancelled_;
      }
      if (random_.chance(kNonArticleRate)) {
        write_non_article();
        ++non_articles_;
      }
      write_article(deal[i], Kind::recorded);
    }
    flush();
  }

  void report() const {
    const Group* biggest = &groups_[0];
    for (const Group& g : groups_)
      if (g.recorded > biggest->recorded) biggest = &g;
    std::fprintf(stderr,
                 "make_log: %llu bytes, %llu articles in %zu groups (biggest %s, %llu), "
                 "%llu cancelled, %llu non-article lines\n",
                 static_cast<unsigned long long>(written_),
                 static_cast<unsigned long long>(o_.articles), groups_.size(),
                 biggest->name.c_str(), static_cast<unsigned long long>(biggest->recorded),
                 static_cast<unsigned long long>(cancelled_),
                 static_cast<unsigned long long>(non_articles_));
  }

 private:
  enum class Kind { recorded, cancelled, unrecorded };

  // Output goes through one big buffer, written in one fwrite whenever it is full.
  void line(std::string_view text) {
    buffer_ += text;
    buffer_ += eol_;
    if (buffer_.size() >= (1u << 20)) flush();
  }
  void flush() {
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
      die("cannot write the log: ", std::strerror(errno));
    written_ += buffer_.size();
    buffer_.clear();
  }
  uint64_t position() const { return written_ + buffer_.size(); }

  uint32_t pick_group() { return pick_weighted(weights_, random_); }

  // Article numbers stay below 32768, which is what the index keeps of them.
  int take_number(Group& g) {
    int number = g.next_number;
    g.next_number += random_.chance(900) ? 1 : random_.between(2, 6);
    if (g.next_number > 32767) g.next_number = 1;
    return number;
  }

  Moment tick() {
    clock_ += random_.between(20, 1800);
    return moment_at(clock_);
  }

  static std::string two(int n) {
    char s[4];
    std::snprintf(s, sizeof s, "%02d", n % 100);
    return s;
  }
  static std::string stamp(const Moment& m) {
    return two(m.year) + "/" + two(m.month) + "/" + two(m.day) + " " + two(m.hour) + ":" +
           two(m.minute) + ":" + two(m.second);
  }
  static std::string date_header(const Moment& m) {
    static const char* const days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return std::string("Date: ") + days[m.weekday] + ", " + std::to_string(m.day) + " " +
           months[m.month - 1] + " " + std::to_string(m.year) + " " + two(m.hour) + ":" +
           two(m.minute) + ":" + two(m.second) + " +0900";
  }

  std::string host() { return std::string(random_.pick(log_words::kHosts)); }
  std::string message_id(const Moment& m) {
    std::string serial = std::to_string(random_.between(10000, 99999));
    return "<" + std::to_string(m.year % 100) + two(m.month) + two(m.day) + two(m.hour) +
           two(m.minute) + ".AA" + serial + "@" + host() + ">";
  }

  void write_preamble() {
    int lines = random_.between(2, static_cast<int>(v_.preamble.size()));
    for (int i = 0; i < lines; ++i) line(v_.preamble[i]);
  }

  // ---- Headers

  std::string from_text() {
    if (random_.chance(kFromWithoutAtRate)) return random_.pick(v_.froms_without_at);
    const Person& p = random_.pick(v_.people);
    std::string address = p.user;
    if (random_.chance(500)) address += std::to_string(random_.between(1, 99));
    address += "@" + host();
    bool kanji = random_.chance(500);
    const std::string& name = kanji ? p.kanji : p.romaji;
    switch (random_.below(5)) {
      case 0: return address + " (" + name + ")";
      case 1: return name + " <" + address + ">";
      case 2: return "\"" + name + "\" <" + address + ">";
      case 3: return "(" + name + ") " + address;
      default: return address;
    }
  }

  std::string subject_text(bool japanese, bool reply) {
    std::string s = reply ? "Re: " : "";
    prose_.new_sentence();
    if (!reply && japanese && random_.chance(150)) s += random_.pick(v_.subject_tags);
    if (random_.chance(kLongSubjectRate))
      prose_.extend(s, random_.between(80, 130), japanese);
    else
      prose_.fill(s, s.size() + random_.between(12, 50), japanese, false);
    if (!japanese) s.erase(s.find_last_not_of(".? ") + 1);
    return s;
  }

  std::string path_line() {
    std::string path = "Path: ";
    int hops = random_.chance(kLongHeaderRate) ? random_.between(8, 14) : random_.between(2, 5);
    for (int i = 0; i < hops; ++i) path += std::string(random_.pick(log_words::kNewsHosts)) + "!";
    return path + "not-for-mail";
  }

  // ---- Bodies

  void body_line(std::string& body, std::string_view text) {
    body += text;
    body += eol_;
  }

  // Lines until about `target` bytes: mostly prose of ordinary length, and now
  // and then an empty line, a quote, code, a "%", a line of exactly 80 bytes,
  // one over 80 or over 255, or one whose double-byte character starts at byte 80.
  void write_body_lines(std::string& body, size_t target, bool japanese) {
    std::string text;
    while (body.size() < target) {
      text.clear();
      int r = static_cast<int>(random_.below(1000));
      if (o_.long_lines && r >= 1000 - kLongLineRate) {
        prose_.fill(text, random_.between(kLongLineShortest, kLongLineLongest), true, true);
      } else if (r < 100) {
        // an empty line
      } else if (r < 230) {
        text = random_.chance(850) ? "> " : random_.chance(500) ? ">> " : "> > ";
        prose_.fill(text, random_.between(20, 76), japanese, false);
      } else if (r < 250) {
        text = random_.pick(japanese && random_.chance(500) ? v_.percent_lines : v_.code_lines);
      } else if (r < 265) {
        text = random_.pick(v_.percent_lines);
      } else if (r < 295) {
        prose_.fill(text, 80, japanese, true);
      } else if (r < 335) {
        prose_.fill(text, random_.between(81, 250), japanese, false);
      } else if (r < 343) {
        prose_.fill(text, random_.between(256, 700), japanese, false);
      } else if (r < 365) {
        // 79 bytes, then the double-byte character that straddles bytes 79 and 80.
        prose_.fill(text, 79, japanese && random_.chance(700), true);
        text += random_.pick(v_.short_nouns);
        prose_.fill(text, random_.between(90, 120), true, false);
      } else {
        prose_.fill(text, random_.between(16, 76), japanese, false);
      }
      body_line(body, text);
    }
  }

  // `parent`: the Message-Id of the article replied to, empty when none.
  std::string body_text(size_t target, bool japanese, const std::string& parent) {
    std::string body;
    if (!parent.empty()) {
      body_line(body, "In article " + parent + ",");
      body_line(body, "        " + from_text() + " writes:");
      for (int i = random_.between(1, 4); i > 0; --i) {
        std::string quote = "> ";
        prose_.fill(quote, random_.between(30, 76), japanese, false);
        body_line(body, quote);
      }
      body_line(body, "");
    }
    write_body_lines(body, target, japanese);
    if (random_.chance(kFakeRuleRate)) {
      // Somewhere in the body; what follows it is no longer the article's.
      std::string rule = random_.pick(v_.fake_rules);
      size_t at = body.rfind(eol_, body.size() / 2 + 1);
      at = at == std::string::npos ? 0 : at + eol_.size();
      body.insert(at, rule + std::string(eol_));
    }
    if (random_.chance(kSignatureRate)) {
      body_line(body, "-- ");
      const Person& p = random_.pick(v_.people);
      body_line(body, (japanese ? p.kanji : p.romaji) + "  " + p.user + "@" + host());
      if (random_.chance(500)) body_line(body, random_.pick(v_.organizations));
    }
    return body;
  }

  // How long this article's body should be: the bytes still to write shared out
  // over the articles still to come, times a factor that makes most bodies a bit
  // shorter and some two or three times longer.
  size_t body_target(size_t header_bytes) {
    int64_t mean = kDefaultBodyBytes;
    if (o_.bytes != 0) {
      int64_t left = static_cast<int64_t>(o_.bytes) - static_cast<int64_t>(position());
      mean = left / static_cast<int64_t>(o_.articles - index_) - static_cast<int64_t>(header_bytes);
    }
    int percent = random_.chance(850) ? random_.between(30, 120) : random_.between(150, 300);
    return static_cast<size_t>(std::max<int64_t>(mean * percent / 100, 1));
  }

  void write_article(uint32_t group_index, Kind kind) {
    Group& g = groups_[group_index];
    Moment m = tick();
    bool japanese = random_.chance(o_.long_lines ? kLongLinesJapaneseRate : kJapaneseRate);
    bool reply = random_.chance(kReplyRate);

    std::string separator = "=== <" + std::to_string(take_number(g)) + "> " + g.name + ", " + stamp(m);
    if (kind == Kind::unrecorded) separator += " " + random_.pick(v_.unrecorded_notes);

    std::vector<std::string> header;
    header.push_back(path_line());
    std::string from = from_text();
    header.push_back("From:    " + from);
    std::string groups = "Newsgroups: " + g.name;
    uint32_t other = pick_group();
    if (random_.chance(kCrosspostRate) && other != group_index) groups += "," + groups_[other].name;
    header.push_back(groups);
    header.push_back("Subject: " + subject_text(japanese != random_.chance(100), reply));
    header.push_back("Message-Id:   " + message_id(m));
    header.push_back(date_header(m));
    std::string parent = reply ? message_id(moment_at(clock_ - random_.between(600, 200000))) : "";
    if (reply) header.push_back("References: " + parent);
    header.push_back("Organization: " + std::string(random_.pick(v_.organizations)));
    if (random_.chance(200)) {
      std::string reader = "X-Newsreader: " + random_.pick(v_.newsreaders);
      if (random_.chance(200))
        reader += " with kanji patch for Shift-JIS terminals, built on " + stamp(m);
      header.push_back(reader);
    }
    if (kind == Kind::cancelled) {
      int at = random_.between(1, static_cast<int>(header.size()));
      header.insert(header.begin() + at, random_.pick(v_.cancel_markers));
    }

    int dashes = random_.chance(300) ? 3 : random_.chance(550) ? 79 : random_.between(3, 78);
    header.push_back(std::string(dashes, '-'));

    size_t header_bytes = separator.size() + eol_.size();
    for (const std::string& h : header) header_bytes += h.size() + eol_.size();
    std::string body = body_text(body_target(header_bytes), japanese, parent);

    line(separator);
    for (const std::string& h : header) line(h);
    buffer_ += body;
    if (buffer_.size() >= (1u << 20)) flush();
    if (kind == Kind::recorded) ++g.recorded;
  }

  // A saved mail, a deleted slot, or an article whose separator carries a
  // parenthesis: all begin "=== <" and none is an article.
  void write_non_article() {
    switch (random_.below(3)) {
      case 0: {
        const Person& p = random_.pick(v_.people);
        std::string number = std::to_string(random_.between(1, 300));
        line("=== <" + number + "> inbox, mail from " + p.user + "@" + host());
        line("From: " + p.romaji + " <" + p.user + "@" + host() + ">");
        line("Subject: " + subject_text(true, false));
        line("");
        std::string body;
        write_body_lines(body, random_.between(100, 400), true);
        buffer_ += body;
        break;
      }
      case 1:
        line("=== <" + std::to_string(random_.between(1, 300)) + "> (deleted)");
        break;
      default:
        write_article(pick_group(), Kind::unrecorded);
    }
  }

  const Options& o_;
  const Vocabulary& v_;
  Random random_;
  Prose prose_;
  std::string_view eol_;
  std::vector<Group> groups_;
  std::vector<uint64_t> weights_;
  FILE* out_ = nullptr;
  std::string buffer_;
  uint64_t written_ = 0;
  int64_t clock_ = 86400;  // 1995-01-02 00:00
  uint64_t index_ = 0;  // of the recorded article about to be written
  uint64_t cancelled_ = 0, non_articles_ = 0;
};

// ---- Command line ------------------------------------------------------------

[[noreturn]] void usage() {
  die("usage: make_log --articles N --groups G [--bytes B] [--seed S] [--lf] [--long-lines]\n"
      "                [--big-group K] OUT\n"
      "  N articles a reader records (cancelled and non-article lines are extra),\n"
      "  over G newsgroups (1 <= G <= N); B bytes in all, about (k, M, G allowed);\n"
      "  CR LF line ends unless --lf; a tenth of the lines 81 to 200 bytes and half\n"
      "  the bytes double-byte with --long-lines; K of the N articles in the group\n"
      "  of the first (1 <= K <= N - G + 1) with --big-group; OUT \"-\" is standard\n"
      "  output");
}

uint64_t number_argument(const char* text) {
  char* end = nullptr;
  errno = 0;
  unsigned long long n = std::strtoull(text, &end, 10);
  if (end == text || errno != 0 || *text == '-') usage();
  switch (*end) {
    case 'k': case 'K': n <<= 10; ++end; break;
    case 'm': case 'M': n <<= 20; ++end; break;
    case 'g': case 'G': n <<= 30; ++end; break;
    default: break;
  }
  if (*end != '\0') usage();
  return n;
}

Options parse_options(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--articles" && has_value) o.articles = number_argument(argv[++i]);
    else if (arg == "--groups" && has_value) o.groups = number_argument(argv[++i]);
    else if (arg == "--bytes" && has_value) o.bytes = number_argument(argv[++i]);
    else if (arg == "--seed" && has_value) o.seed = number_argument(argv[++i]);
    else if (arg == "--lf") o.lf = true;
    else if (arg == "--long-lines") o.long_lines = true;
    else if (arg == "--big-group" && has_value) {
      o.big_group = number_argument(argv[++i]);
      if (o.big_group == 0) usage();
    }
    else if (!o.out && (arg == "-" || arg.substr(0, 1) != "-")) o.out = argv[i];
    else usage();
  }
  if (!o.out || o.articles == 0 || o.groups == 0 || o.groups > o.articles) usage();
  if (o.big_group > o.articles - o.groups + 1) usage();
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  Options options = parse_options(argc, argv);
  Vocabulary words = load_vocabulary();
  bool to_stdout = std::string_view(options.out) == "-";
  FILE* out = to_stdout ? stdout : std::fopen(options.out, "wb");
  if (!out) die("cannot create ", options.out);
  LogWriter writer(options, words);
  writer.write(out);
  if (!to_stdout && std::fclose(out) != 0) die("cannot write the log: ", std::strerror(errno));
  writer.report();
  return 0;
}
