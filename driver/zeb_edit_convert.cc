// zeb-edit-convert, zeb-edit's converter: standard input to standard output,
// between the file's Shift-JIS and the locale's character set.
//   zeb-edit-convert to CHARSET           the file in, the editor's text out: in
//                                         CHARSET, one CR taken off each line's end
//   zeb-edit-convert from CHARSET [FILE GIVEN]
//                                         the editor's text in, the file out: in
//                                         Shift-JIS with CR LF; the lines left as
//                                         GIVEN (what `to` gave) has them come
//                                         as FILE (the file then) has them
//   zeb-edit-convert from-marked CHARSET [FILE GIVEN]
//                                         the same, with 〓 for what Shift-JIS cannot hold
// Where it stops, what it converted before is written out, so that the caller
// can count the lines before the one it stopped at. The status: 0 converted
// whole; 1 stopped at a character the other set has no form for; 3 stopped at
// bytes that are no Shift-JIS character, which CHARSET cannot stand for; 4 the
// C library cannot convert between the two sets; 2 anything else (the usage,
// input or output that fails).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/descriptor.h"
#include "platform/descriptor_io.h"
#include "platform/editor_text.h"

namespace {

bool read_all(int fd, std::string& in) {
  char buffer[64 * 1024];
  for (;;) {
    int64_t got = descriptor_read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    in.append(buffer, static_cast<size_t>(got));
  }
}

bool read_path(const char* path, std::string& in) {
  const int fd = descriptor_open_without_waiting(path);
  if (fd < 0) return false;
  const bool read = descriptor_facts(fd).regular && read_all(fd, in);
  descriptor_close(fd);
  return read;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc >= 3 ? argv[1] : "";
  const bool back = how == "from" || how == "from-marked";
  if (!(how == "to" && argc == 3) && !(back && (argc == 3 || argc == 5))) {
    std::fputs("usage: zeb-edit-convert to CHARSET <file >text\n"
               "       zeb-edit-convert from|from-marked CHARSET [FILE GIVEN] <text >file\n",
               stderr);
    return 2;
  }
  std::string in;
  std::string file;
  std::string given;
  if (!read_all(0, in)) return 2;
  if (argc == 5 && (!read_path(argv[3], file) || !read_path(argv[4], given))) return 2;
  const EditorText text = how == "to" ? editor_text_from_file(in, argv[2])
                                      : file_from_editor_text(in, argv[2], how == "from-marked", file, given);
  if (!descriptor_write_all(1, text.bytes.data(), text.bytes.size())) return 2;
  switch (text.stop) {
    case EditorTextStop::kNone:
      return 0;
    case EditorTextStop::kNoForm:
      return 1;
    case EditorTextStop::kUnheld:
      return 3;
    case EditorTextStop::kNoConversion:
      return 4;
  }
  return 2;
}
