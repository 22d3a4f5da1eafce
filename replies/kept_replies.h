// The files that hold text the user may still want: a reply file an earlier
// reply left, moved aside before a new reply writes the reply file; the reply
// file itself while a reply runs, which stays on disk when the program ends in
// the middle of it; and what zeb-edit keeps aside while the editor runs. Every
// end of the program names those that still hold text.
#pragma once

#include <string>
#include <string_view>

// "返信の文章は FILE に残っています", around the file's path.
inline constexpr std::string_view kTextIsIn = "\x95\xD4\x90M\x82\xCC\x95\xB6\x8F\xCD\x82\xCD ";
inline constexpr std::string_view kKeptThere = " \x82\xC9\x8E" "c\x82\xC1\x82\xC4\x82\xA2\x82\xDC\x82\xB7";
// "元の文字のままの返信の文章は FILE に残っています": zeb-edit's exact copy of a text
// that went into the file with 〓 for what Shift-JIS cannot hold, or not at all.
inline constexpr std::string_view kExactTextIsIn =
    "\x8C\xB3\x82\xCC\x95\xB6\x8E\x9A\x82\xCC\x82\xDC\x82\xDC\x82\xCC\x95\xD4\x90M\x82\xCC\x95\xB6\x8F\xCD\x82\xCD ";
// "編集中の返信の文章は FILE に残っています": what the editor left beside zeb-edit's
// copy, such as the swap file of an editor that never saved.
inline constexpr std::string_view kEditedTextIsIn =
    "\x95\xD2\x8FW\x92\x86\x82\xCC\x95\xD4\x90M\x82\xCC\x95\xB6\x8F\xCD\x82\xCD ";

// Clears the reply file's path for a reply file made anew. One that holds text
// goes to the first free numbered name beside it (FILE.1, FILE.2, ...), so that
// nothing the user wrote is ever emptied, and so does a symbolic link, itself and
// not where it leads; an empty one is deleted. Anything else (a directory, a
// FIFO) stays, for the making of the new file to refuse. False when what is
// there cannot be moved or deleted: a file with text is then noted as kept where
// it is.
bool set_reply_aside(const std::string& path);

// What zeb-edit kept beside the reply file in an earlier reply or run, whose
// message may have gone unread (a window closed while the editor ran): its
// exact copies (FILE.XXXXXX) and the directories of what the editor left
// (FILE.XXXXXX/), the user's own, neither links nor empty. Named at the end.
void note_edit_leftovers(const std::string& path);

// The reply file is about to be written: if the program ends before the reply is
// done, its text is named.
void note_reply_file(const std::string& path);
// A message that ends the program names the file already.
void forget_reply_file(const std::string& path);

// zeb-edit, a program of its own, notes each file it keeps in a file of the
// user's alone, which the programs this one runs inherit and their environment
// names: made at the start. Without one, zeb-edit's own messages name them.
void open_edit_notes();

// Where zeb-edit's notes stand now, for edit_left_unedited: -1 without notes.
int64_t edit_notes_mark();
// Whether zeb-edit noted, since `mark`, that it gave up on `path` without running
// the editor on it (it said why itself): the file is as this program wrote it,
// and the user never saw it. Such a note names no file kept.
bool edit_left_unedited(int64_t mark, const std::string& path);

// One row for each noted file that still holds text, from the cursor on; the
// first on a new row when `after_text`. The program's last words: the notes are
// taken in and their file closed first.
void say_kept_replies(bool after_text);
