// zeb-edit-convert, zeb-edit's converter: standard input to standard output,
// between the file's Shift-JIS and the locale's character set.
//   zeb-edit-convert to CHARSET           Shift-JIS in, CHARSET out
//   zeb-edit-convert from CHARSET         CHARSET in, Shift-JIS out
//   zeb-edit-convert from-marked CHARSET  the same, with 〓 for what Shift-JIS cannot hold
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

#include "platform/descriptor_io.h"
#include "platform/editor_text.h"

namespace {

bool read_all(std::string& in) {
  char buffer[64 * 1024];
  for (;;) {
    int64_t got = descriptor_read(0, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    in.append(buffer, static_cast<size_t>(got));
  }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string how = argc == 3 ? argv[1] : "";
  if (how != "to" && how != "from" && how != "from-marked") {
    std::fputs("usage: zeb-edit-convert to|from|from-marked CHARSET <in >out\n", stderr);
    return 2;
  }
  std::string in;
  if (!read_all(in)) return 2;
  const EditorText text =
      how == "to" ? editor_text_from_sjis(in, argv[2]) : sjis_from_editor_text(in, argv[2], how == "from-marked");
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
