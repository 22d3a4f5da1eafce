// The words make_log strings together into newsgroup names, headers and bodies.
// They are kept as UTF-8 so they can be read here; make_log turns them into
// Shift-JIS once, at its start.
#pragma once

#include <string_view>

namespace log_words {

using Word = std::string_view;

// Newsgroups for the first names handed out; many groups beyond these are put
// together from the parts further down.
inline constexpr Word kGroups[] = {
    "fj.rec.rail", "fj.comp.lang.c", "japan.netnews.misc", "fj.rec.travel",
    "fj.rec.food", "fj.rec.autos", "fj.rec.music", "fj.rec.photo",
    "fj.rec.sports.baseball", "fj.rec.games.video", "fj.comp.lang.c++",
    "fj.comp.lang.perl", "fj.comp.dev.modem", "fj.comp.printers", "fj.comp.misc",
    "japan.comp.sys.pc.software.questions", "fj.os.msdos", "fj.os.unix",
    "fj.sys.pc", "fj.sys.mac", "fj.sci.math", "fj.sci.physics", "fj.sci.lang.japanese", "fj.soc.law", "fj.soc.media",
    "fj.books", "fj.books.sf", "fj.news.misc", "fj.news.group",
    "fj.questions.misc", "fj.questions.unix", "fj.life.children", "fj.jokes",
    "japan.comp.pc", "japan.rec.rail", "japan.forsale", "japan.netnews.test",
    "tnn.netnews.misc", "tnn.comp.misc", "kanto.events", "kansai.rec.food",
};

inline constexpr Word kGroupTops[] = {"fj", "japan", "tnn", "kanto", "kansai", "jp"};
inline constexpr Word kGroupMiddles[] = {
    "rec", "comp", "sci", "soc", "sys", "os", "news", "life", "misc", "edu", "biz",
};
inline constexpr Word kGroupLeaves[] = {
    "rail", "autos", "travel", "food", "music", "photo", "bicycle", "camping",
    "fishing", "garden", "pets", "comics", "anime", "movies", "tv", "radio",
    "lang.c", "lang.lisp", "lang.fortran", "lang.tex", "dev.disk", "dev.modem",
    "editor", "fonts", "kanji", "network", "security", "unix", "dos", "windows",
    "math", "physics", "chemistry", "biology", "astronomy", "medicine", "law",
    "economy", "politics", "religion", "history", "education", "jobs", "univ",
    "books", "sf", "mystery", "poetry", "go", "shogi", "chess", "baseball",
    "soccer", "sumo", "weather", "earthquake",
};
inline constexpr Word kGroupTails[] = {
    "misc", "d", "announce", "questions", "wanted", "forsale", "advocacy",
    "sources", "reviews", "tokyo", "osaka",
};

// Family names with their romaji, given names with theirs; addresses come from
// the romaji, so one person writes with one address-like name.
struct Name {
  Word kanji;
  Word romaji;
};
inline constexpr Name kFamilyNames[] = {
    {"佐藤", "sato"},         {"鈴木", "suzuki"},     {"高橋", "takahashi"},
    {"田中", "tanaka"},       {"渡辺", "watanabe"},   {"伊藤", "ito"},
    {"山本", "yamamoto"},     {"中村", "nakamura"},   {"小林", "kobayashi"},
    {"加藤", "kato"},         {"吉田", "yoshida"},    {"山田", "yamada"},
    {"佐々木", "sasaki"},     {"山口", "yamaguchi"},  {"松本", "matsumoto"},
    {"井上", "inoue"},        {"木村", "kimura"},     {"林", "hayashi"},
    {"清水", "shimizu"},      {"斎藤", "saito"},      {"森", "mori"},
    {"池田", "ikeda"},        {"橋本", "hashimoto"},  {"石川", "ishikawa"},
};
inline constexpr Name kGivenNames[] = {
    {"太郎", "Taro"},   {"花子", "Hanako"}, {"一郎", "Ichiro"}, {"健一", "Kenichi"},
    {"美穂", "Miho"},   {"誠", "Makoto"},   {"浩", "Hiroshi"},  {"裕子", "Yuko"},
    {"直樹", "Naoki"},  {"明美", "Akemi"},  {"聡", "Satoshi"},  {"恵子", "Keiko"},
    {"修", "Osamu"},    {"由美", "Yumi"},   {"隆", "Takashi"},  {"智子", "Tomoko"},
};

inline constexpr Word kHosts[] = {
    "cs.example.ac.jp",  "ee.example.ac.jp",    "lab.example.co.jp",
    "example.or.jp",     "tokyo.example.ne.jp", "sys.example.co.jp",
    "rd.example.co.jp",  "is.example.ac.jp",    "osaka.example.ne.jp",
    "math.example.ac.jp", "sales.example.co.jp", "example.go.jp",
};
inline constexpr Word kNewsHosts[] = {
    "news.example.ac.jp", "tyo-news", "osa-news", "ngy-gw", "kyo-news", "spr-gw",
    "sdj-news", "fuk-gw", "news-relay", "backbone", "newsfeed", "ccgw",
};

inline constexpr Word kOrganizations[] = {
    "サンプル大学 情報工学科", "例示電機株式会社 研究所", "見本工業大学 電子工学科",
    "例示ネット 利用者の会", "サンプル大学大学院 理学研究科", "試験通信株式会社",
    "Example University, Tokyo", "Example Corporation, R&D Center",
    "Sample Institute of Technology", "Example Net Users Group",
};
inline constexpr Word kNewsreaders[] = {
    "Xnews 1.2", "mnews [version 1.18] 1994-12/01", "GNUS 4.1",
    "TIN [version 1.2 PL2]", "rn 4.4", "NewsWatcher 2.0b",
};

// Japanese text is built from nouns, the particles between them and the endings
// of sentences; a few nouns are half-width katakana or full-width letters, and
// ソ, 表 and 能 end in the byte 0x5C, which a reader must not take for a backslash.
inline constexpr Word kNouns[] = {
    "電車", "新幹線", "時刻表", "駅", "切符", "特急", "乗り換え", "路線",
    "パソコン", "ソフトウェア", "ハードウェア", "プログラム", "コンパイラ",
    "ディレクトリ", "ファイル", "モデム", "通信", "端末", "漢字", "文字化け",
    "変換", "設定", "電源", "ネットニュース", "記事", "投稿", "返信", "引用",
    "署名", "ニュースグループ", "質問", "回答", "議論", "意見", "情報", "資料",
    "天気", "雨", "晴れ", "桜", "旅行", "料理", "ラーメン", "東京", "大阪",
    "京都", "名古屋", "福岡", "札幌", "仙台", "本", "雑誌", "新聞", "推理小説",
    "作家", "映画", "音楽", "写真", "カメラ", "研究室", "大学", "会社", "会議",
    "締め切り", "問題", "解決", "エラー", "警告", "バグ", "修正", "パッチ",
    "マニュアル", "キーボード", "画面", "表示", "印刷", "プリンタ", "ディスク",
    "メモリ", "容量", "能力", "表計算", "日本語", "文書", "納豆", "温泉",
    "ﾃｽﾄ", "ｶﾀｶﾅ", "ﾊﾟｿｺﾝ", "ﾓﾃﾞﾑ", "ｿﾌﾄ", "ﾒｰﾙ", "ﾆｭｰｽ", "ｷｰﾎﾞｰﾄﾞ",
    "ＡＢＣ", "１２３", "UNIX", "DOS", "C言語", "TeX", "RS-232C", "1200bps",
};
// One-character nouns fill a line up to an exact byte length.
inline constexpr Word kShortNouns[] = {"本", "雨", "桜", "駅", "空", "海", "山", "車"};
inline constexpr Word kParticles[] = {
    "は", "が", "を", "に", "で", "と", "の", "も", "から", "まで", "について",
    "によると", "ですが、", "なので、", "けれど、", "や", "、",
};
inline constexpr Word kEndings[] = {
    "です。", "ます。", "でしょうか。", "と思います。", "よろしくお願いします。",
    "ありがとうございます。", "ではないでしょうか。", "かもしれません。", "でした。",
    "ません。", "ですね。", "（笑）", "…。", "ﾃﾞｽ｡", "だそうです。", "！",
};
inline constexpr Word kSubjectTags[] = {"【質問】", "【求む】", "【報告】", "[info]", "《告知》"};

inline constexpr Word kEnglishWords[] = {
    "the", "a", "of", "to", "and", "in", "is", "it", "that", "for", "on", "with",
    "train", "schedule", "station", "ticket", "compiler", "program", "file",
    "directory", "modem", "terminal", "kanji", "code", "patch", "bug", "manual",
    "disk", "memory", "printer", "screen", "news", "article", "posting", "reply",
    "question", "answer", "source", "version", "problem", "error", "works",
    "does", "not", "have", "anyone", "tried", "found", "think", "would", "should",
    "please", "thanks", "here", "there", "some", "more", "about", "when", "after",
};

// Whole lines a body shows now and then: code, commands, and the "%" and "%d"
// that a careless printf would take for conversions.
inline constexpr Word kCodeLines[] = {
    "#include <stdio.h>",
    "int main(int argc, char *argv[])",
    "    printf(\"%d%%\\n\", rate);",
    "  if (p == NULL) return -1;",
    "    for (i = 0; i < n; i++)",
    "    fprintf(stderr, \"%s: %d\\n\", name, n);",
    "A>dir /w",
    "C:\\DOS\\EDLIN.EXE",
    "% ls -l /usr/spool/news",
    "% make CFLAGS=-O",
    "ATZ",
    "ATDT 03-1234-5678",
};
inline constexpr Word kPercentLines[] = {
    "100% sure",
    "CPU load was 95% all night.",
    "進捗は５０％、残りは%dページです。",
    "割引率は30%だそうです。",
    "%d と %s の違いについて",
    "%",
    "書式に %5.2f と書くと、",
};

// Lines that open with "=== " in the middle of a body; no separator looks so.
inline constexpr Word kFakeRules[] = {
    "=== 以下、前回の記事 ===",
    "=== cut here ===",
    "=== Makefile ===",
    "=== 第2版 ===",
    "=== ここまで ===",
};

inline constexpr Word kCancelMarkers[] = {
    "※キャンセルされました",
    "※キャンセル済みの記事です",
};
// What follows the date on a separator line that, for its parenthesis, is none.
inline constexpr Word kUnrecordedNotes[] = {"(expired)", "(保存失敗)", "(cancelled)"};
// Texts of a From header without any "@".
inline constexpr Word kFromsWithoutAt[] = {
    "山田太郎",
    "news (News Subsystem)",
    "tyo-gw!ccgw!yamada",
    "Tanaka Ichiro",
    "佐藤＠サンプル大学",
};
// Before the first separator line: what a saving program or its user wrote.
inline constexpr Word kPreamble[] = {
    "# ニュースログ 保存分",
    "Saved by newslog 0.9",
    "この下から記事です。",
    "",
    "----------------------------------------",
};

}  // namespace log_words
