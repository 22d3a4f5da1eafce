// Writes records gathered from all over memory as large writes: a helper thread
// copies them, in the order asked for, into a few staging buffers while this one
// writes the buffers out, since the system takes a few large writes far faster
// than a great many small pieces.
#pragma once

#include <vector>

#include "index/article_record.h"

class File;

// Appends the records to `out` in the order of `order`; false when the file did
// not take them whole.
bool write_staged(File& out, const std::vector<const ArticleBytes*>& order);
