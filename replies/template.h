// The six reply templates of the settings frame a reply or a follow-up; each is one
// line of text in which escapes stand for the answered article's fields. Expanding
// one is a pure text transformation: no file is read or written.
#pragma once

#include <string>
#include <string_view>

#include "index/article_record.h"

// "$N" the number (0 to 65535), "$G" the group, "$A" the address, "$F" From, "$S"
// Subject, "$M" Message-Id, "\n" a line feed. A "$" or "\" before any other byte
// is dropped and that byte is taken on its own. Field texts go in unchanged, and
// the template ends at its first NUL. Bytes are walked one by one, so a 0x5C trail
// byte of a double-byte character is a backslash here.
std::string expand_template(const ArticleRecord& article, std::string_view template_text);
