// Prepares a reply by mail or a follow-up to the article in the pager: the reply
// file with its opening and, if the user wants, the quoted article, the user's
// editor on it, then the edited text appended to the PAD file between a header
// and a trailer.
#pragma once

#include <cstdint>

#include "index/article_record.h"

class File;

constexpr int16_t kFollowUp = 1;
constexpr int16_t kReply = 2;

// Puts the log's read position back where it found it, and deletes the reply file
// when done. A reply file that holds text before the reply begins is moved aside,
// never emptied; one that cannot be moved keeps the reply from starting. One the
// disk does not take whole is removed before the editor sees it, and a message
// waits for a key before the page comes back; so is one zeb-edit ran no editor
// on. One that what the editor left running may still write (the user ended
// the wait for it) is kept, and named at the end. Ends the
// program when the reply file or the PAD file cannot be
// opened, when the edited reply file is there but cannot be read, or when the PAD
// file cannot take the whole text: it is then cut back to exactly its old bytes
// (one it made is removed) and the reply file is kept, the user's text in it.
void compose_reply(const ArticleRecord& article, File& log, int16_t mode);
