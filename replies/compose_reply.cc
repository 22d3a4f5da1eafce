#include "replies/compose_reply.h"

// Replies come next; until then "r" and "c" in the pager do nothing.
void compose_reply(const ArticleRecord&, File&, int16_t) {}
