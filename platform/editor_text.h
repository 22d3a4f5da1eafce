// The text zeb-edit hands the user's editor and takes back: the file's Shift-JIS
// (CP932) bytes, and the same text in the locale's character set.
//
// Under EUC-JP every byte and pair has a form of its own (euc_jp_text.h). Under
// any other set, bytes that CP932 leaves undefined (a pair such as 0x85 0x40, a
// JIS X 0213 kanji of an old log, or a byte that forms no character) travel as
// one character each of the private-use plane U+F0000-U+FFFFD, U+F0000 plus the
// pair's or the byte's value, and come back as those bytes, so that the rest of
// the file can still be edited. A lone lead byte that the user has put before a
// trail byte would join it into another character, so it has no Shift-JIS form.
//
// Characters that CP932 has under two codes (≒ as 0x8790 and 0x81E0) come back
// from the locale's set under one of them; so the file's own lines, those the
// editor left as they were, go back into it as the file had them.
#pragma once

#include <string>
#include <string_view>

enum class EditorTextStop {
  kNone,          // converted whole
  kNoForm,        // at a character the other set has no form for
  kUnheld,        // at bytes that are no Shift-JIS character, which the locale's set cannot stand for
  kNoConversion,  // the C library cannot convert between the two sets at all
};

struct EditorText {
  std::string bytes;  // the text converted up to where it stopped
  EditorTextStop stop = EditorTextStop::kNone;
};

// "〓", which stands for each character that Shift-JIS cannot hold once the user
// declines to edit it away.
inline constexpr std::string_view kGetaMark = "\x81\xAC";

// Shift-JIS bytes in `charset`, as iconv names it.
EditorText editor_text_from_sjis(std::string_view sjis, const std::string& charset);

// The editor's text back in Shift-JIS. With `marked`, each character that has no
// Shift-JIS form, and each byte that forms no character in `charset`, becomes
// kGetaMark, and only kNoConversion stops it.
EditorText sjis_from_editor_text(std::string_view text, const std::string& charset, bool marked);

// The file's bytes as the editor gets them: in `charset`, with one CR taken off
// the end of each line.
EditorText editor_text_from_file(std::string_view file, const std::string& charset);

// The editor's text as the file's bytes, each line ended by CR LF (one CR the
// editor wrote there itself, too), but a last line without a line feed. `file`
// is the file as it was, and `given` the editor's text as it was given: each
// line of the text that is a line of `given`, matched in order
// (unchanged_lines.h), takes the bytes of that line of `file`, line end and all.
// A text taken from no file has both empty.
EditorText file_from_editor_text(std::string_view text, const std::string& charset, bool marked,
                                 std::string_view file, std::string_view given);
