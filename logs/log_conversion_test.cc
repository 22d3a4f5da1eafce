#include "logs/log_conversion.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/scratch_dir.h"

namespace {

// A log whose reads fail (here a directory's, which every read refuses) is
// neither told nor converted from the little read of it: both say it failed.
TEST(LogConversion, AReadErrorFailsTheTellingAndTheConversion) {
  ScratchDir dir;
  int unreadable = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  int to = ::open("copy", O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(unreadable, 0);
  ASSERT_GE(to, 0);
  EXPECT_EQ(tell_log_code(unreadable, 0, 100000, LogCodeGuess{}), std::nullopt);
  for (LogCode code : {LogCode::euc, LogCode::jis, LogCode::utf8}) {
    SCOPED_TRACE(static_cast<int>(code));
    Conversion conversion = convert_log(unreadable, 100000, code, to);
    EXPECT_TRUE(conversion.failed);
    EXPECT_EQ(conversion.written, 0);
  }
  ::close(to);
  ::close(unreadable);
}

}  // namespace
