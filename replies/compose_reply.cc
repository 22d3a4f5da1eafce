#include "replies/compose_reply.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "platform/command.h"
#include "platform/console.h"
#include "platform/fatal.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "replies/dialog.h"
#include "replies/kept_replies.h"
#include "replies/quote.h"
#include "replies/template.h"
#include "terminal/terminal.h"
#include "settings/settings.h"

namespace {

// "　引用しますか？"
constexpr std::string_view kQuoteQuestion = "\x81@\x88\xF8\x97p\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81H";
// "PADFILEに書込みますか？"
constexpr std::string_view kPadQuestion =
    "PADFILE\x82\xC9\x8F\x91\x8D\x9E\x82\xDD\x82\xDC\x82\xB7\x82\xA9\x81H";
// "テンポラリーファイルがオープンできません"
constexpr std::string_view kReplyOpenFailed =
    "\x83" "e\x83\x93\x83|\x83\x89\x83\x8A\x81[\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v"
    "\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// "PADファイルがオープンできません"
constexpr std::string_view kPadOpenFailed =
    "PAD\x83t\x83@\x83" "C\x83\x8B\x82\xAA\x83I\x81[\x83v\x83\x93\x82\xC5\x82\xAB\x82\xDC\x82\xB9\x82\xF1";
// "PADファイルに書き込めませんでした。", before "返信の文章は FILE に残っています"
constexpr std::string_view kPadWriteFailed =
    "PAD\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1"
    "\x82\xC5\x82\xB5\x82\xBD\x81" "B";

// "返信ファイル FILE に書き込めません。空き容量を確かめてください。", around the path
constexpr std::string_view kReplyWriteFailed = "\x95\xD4\x90M\x83t\x83@\x83" "C\x83\x8B ";
constexpr std::string_view kReplyWriteFailedAfter =
    " \x82\xC9\x8F\x91\x82\xAB\x8D\x9E\x82\xDF\x82\xDC\x82\xB9\x82\xF1\x81" "B\x8B\xF3\x82\xAB\x97"
    "e\x97\xCA\x82\xF0\x8Am\x82\xA9\x82\xDF\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";
// "返信ファイルはエディタで開かれませんでした。PADファイルには書き込みません。"
constexpr std::string_view kReplyNotEdited =
    "\x95\xD4\x90M\x83t\x83@\x83" "C\x83\x8B\x82\xCD\x83G\x83" "f\x83" "B\x83^\x82\xC5\x8AJ\x82\xA9\x82\xEA"
    "\x82\xDC\x82\xB9\x82\xF1\x82\xC5\x82\xB5\x82\xBD\x81" "BPAD\x83t\x83@\x83" "C\x83\x8B\x82\xC9\x82\xCD"
    "\x8F\x91\x82\xAB\x8D\x9E\x82\xDD\x82\xDC\x82\xB9\x82\xF1\x81" "B";
// "何かキーを押してください。"
constexpr std::string_view kPressAKey =
    "\x89\xBD\x82\xA9\x83L\x81[\x82\xF0\x89\x9F\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B";

constexpr size_t kCopyPiece = 80;
// A text file's end lies among its last 128 bytes, so no more than that lies
// from the append point on.
constexpr size_t kTailMax = 128;

// The settings numbers of the three templates of one mode.
struct Templates {
  int opening;
  int header;
  int trailer;
};
constexpr Templates kFollowUpTemplates{setting::fol_in, setting::fol_fwd, setting::fol_back};
constexpr Templates kReplyTemplates{setting::rpl_in, setting::rpl_fwd, setting::rpl_back};

[[noreturn]] void fail(std::string_view message) {
  clear_screen();
  fatal_end(message);
}

// Why the reply went no further, alone on the screen until a key; the page
// comes back after it. `path` stands between the two texts.
void say_until_key(std::string_view before, const std::string& path = {}, std::string_view after = {}) {
  RedrawScope message([&] {
    clear_screen();
    console_write(before);
    console_write_text(path);
    console_write(after);
    console_write("\n");
    console_write(kPressAKey);
  });
  message.draw();
  read_key();
}

// An existing PAD file is only ever opened for update: creating it anew would
// empty it, so that is done only when there is none, and, as for the reply
// file, only as a file made here: never through a link someone put at the path
// meanwhile, which would choose where the text goes. The user's own link leads
// to the PAD file as ever, but one of another user's in a directory such as /tmp
// is refused, as the system refuses it where it protects links, and so is a
// link that leads nowhere: nothing is made through it. Says whether the file
// was made here.
bool open_pad(File& pad, const std::string& path) {
  // Something that comes to the path between two looks is looked at again.
  for (int look = 0; look < 3; ++look) {
    bool opened = pad.open(path, "r+", {.no_follow = true});
    if (!opened && errno == ELOOP) {
      if (!link_may_be_followed(path) || !pad.open(path, "r+")) fail(kPadOpenFailed);
      opened = true;
    }
    if (opened) return false;
    if (errno != ENOENT) fail(kPadOpenFailed);
    if (pad.open(path, "w+", {.no_follow = true, .exclusive = true})) return true;
    if (errno != EEXIST) fail(kPadOpenFailed);
  }
  fail(kPadOpenFailed);
}

// The PAD file's bytes from the append point on, as they lie on disk, so that a
// failed append can be taken back to exactly the old file, or to none at all.
struct PadTail {
  int64_t at = 0;
  std::string bytes;
  bool created = false;
};

// The length comes from the file's size rather than from reading to its end, so
// that a device that never ends (the PAD file a link to /dev/full) gives none.
PadTail save_tail(const std::string& path, int64_t at) {
  PadTail tail{at, {}};
  File raw;
  if (!raw.open(path, "rb") || !raw.seek_end()) fail(kPadOpenFailed);
  int64_t length = raw.tell();
  if (length <= at) return tail;
  char buffer[kTailMax];
  raw.seek(at);
  size_t want = static_cast<size_t>(length - at < static_cast<int64_t>(kTailMax) ? length - at : kTailMax);
  tail.bytes.assign(buffer, raw.read(buffer, want));
  return tail;
}

void restore_tail(const std::string& path, const PadTail& tail) {
  // One made here was made at the path itself, never through a link.
  if (tail.created) {
    remove_file(path);
    return;
  }
  File raw;
  if (!raw.open(path, "r+b")) return;
  raw.truncate(tail.at + static_cast<int64_t>(tail.bytes.size()));
  raw.seek(tail.at);
  raw.write(tail.bytes);
  raw.close();
}

// The user's text is still in the reply file: say so, and leave it there.
[[noreturn]] void fail_keeping_reply(const std::string& reply_path) {
  forget_reply_file(reply_path);
  clear_screen();
  console_write(kPadWriteFailed);
  console_write(kTextIsIn);
  console_write_text(reply_path);
  fatal_end(kKeptThere);
}

[[noreturn]] void fail_append(const std::string& pad_path, const PadTail& tail,
                              const std::string& reply_path) {
  restore_tail(pad_path, tail);
  fail_keeping_reply(reply_path);
}

// Header, the edited reply file and trailer, appended to the PAD file. A reply
// file that the editor took away gives nothing to append, and the PAD file is not
// even opened, so that a missing one is not created empty. One that is there but
// cannot be read may hold the user's text: it is kept, and the program ends
// saying where it is, as when the PAD file cannot take the text. So is anything
// but a plain file in its place (an editor may save by renaming a new file over
// it, never by putting a link or a FIFO there): what a link leads to is not read
// into the PAD file, nor is a FIFO waited on.
void append_to_pad(const ArticleRecord& article, const Templates& templates,
                   const std::string& reply_path) {
  File reply;
  if (!reply.open(reply_path, "r", {.no_follow = true, .regular_only = true})) {
    if (errno == ENOENT) return;
    fail_keeping_reply(reply_path);
  }
  const std::string pad_path = get_setting(setting::padfile);
  // A file-size limit reached in the middle of the text must not end the
  // program before the PAD file is cut back.
  FileLimitScope limit_fails_writes;
  File pad;
  const bool created = open_pad(pad, pad_path);
  pad.seek_end();
  PadTail tail = save_tail(pad_path, pad.tell());
  tail.created = created;

  bool written = pad.write(expand_template(article, get_setting(templates.header)));
  // Bytes, not texts: a NUL the user typed is copied like any other byte.
  char piece[kCopyPiece];
  while (written) {
    size_t got = reply.read_line(piece, kCopyPiece);
    if (got == 0) break;
    written = pad.write(piece, got);
  }
  written = written && pad.write(expand_template(article, get_setting(templates.trailer)));
  // Most of the text reaches the disk only when the buffer is written out here.
  if (!pad.close() || !written) fail_append(pad_path, tail, reply_path);
  reply.close();
}

}  // namespace

void compose_reply(const ArticleRecord& article, File& log, int16_t mode) {
  const int16_t quote_answer = confirm(kQuoteQuestion);
  if (quote_answer == kQuit) return;
  const Templates& templates = mode == kFollowUp ? kFollowUpTemplates : kReplyTemplates;
  const int64_t log_position = log.tell();
  log.seek(article.offset);

  const std::string reply_path = get_setting(setting::tempfile);
  // What an earlier reply left there may be the user's only copy of a text:
  // moved aside, never emptied. The reply file is then one made here, never one
  // someone put at the path meanwhile: in a directory open to others, a link or
  // a file of theirs would let them choose where the text goes, or read it.
  note_edit_leftovers(reply_path);
  if (!set_reply_aside(reply_path)) fail(kReplyOpenFailed);
  File reply;
  if (!reply.open(reply_path, "w", {.exclusive = true})) fail(kReplyOpenFailed);
  note_reply_file(reply_path);
  bool written = false;
  {
    // A file-size limit met fails the write as a full disk does.
    FileLimitScope limit_fails_writes;
    written = reply.write(expand_template(article, get_setting(templates.opening)));
    if (written && quote_answer == kYes) written = write_quote(log, reply, article.lines, article.lines_at_most);
    // Most of it reaches the disk only here.
    written = reply.close() && written;
  }
  // A reply cut short is no start for the user's text, nor for the PAD file:
  // what there is of it, zeb's own bytes alone, goes.
  if (!written) {
    remove_file(reply_path);
    forget_reply_file(reply_path);
    log.seek(log_position);
    say_until_key(kReplyWriteFailed, reply_path, kReplyWriteFailedAfter);
    return;
  }

  const int64_t notes_before = edit_notes_mark();
  // What the editor left running when the user stopped waiting for it may
  // still write the reply file: it is kept, and named at the end.
  bool left_running = false;
  run_command(get_setting(setting::edit_tempfile), &left_running);
  // zeb-edit gave up before the editor, and has said why: the user never saw
  // this reply, which holds zeb's opening and quote alone, and none goes on.
  if (edit_left_unedited(notes_before, reply_path)) {
    if (!left_running) {
      remove_file(reply_path);
      forget_reply_file(reply_path);
    }
    log.seek(log_position);
    say_until_key(kReplyNotEdited);
    return;
  }

  if (confirm(kPadQuestion) == kYes) append_to_pad(article, templates, reply_path);
  log.seek(log_position);
  if (!left_running) remove_file(reply_path);
}
