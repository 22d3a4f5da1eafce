#include "tests/packed_bytes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <zlib.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <thread>

const std::vector<PackingTool>& packing_tools() {
  // compress's format has no end and no check: a stream cut short is read as
  // far as it goes, by uncompress too; nor can two be read as one.
  static const std::vector<PackingTool> tools = {
      {"gzip", {"gzip", "-c", "-n"}},
      {"bzip2", {"bzip2", "-c"}},
      {"xz", {"xz", "-c"}},
      {"lzma", {"xz", "--format=lzma", "-c"}, false},
      {"zstd", {"zstd", "-q", "-c"}},
      {"compress", {"compress", "-c", "-f"}, false, false},
  };
  return tools;
}

namespace {

// What `feed` writes to the descriptor it is given, through the tool's command.
std::string through_tool(const PackingTool& tool, const std::function<void(int)>& feed) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) throw std::runtime_error("pipe");
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[0]);
    close(in[1]);
    close(out[0]);
    close(out[1]);
    std::vector<char*> argv;
    for (const std::string& word : tool.command) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  std::thread writer([&] {
    // A tool that ends early makes the write fail, not the test.
    sigset_t pipe_signal;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
    feed(in[1]);
    close(in[1]);
  });
  std::string packed;
  char piece[65536];
  for (ssize_t got; (got = read(out[0], piece, sizeof piece)) > 0;) packed.append(piece, static_cast<size_t>(got));
  close(out[0]);
  writer.join();
  int status = 0;
  waitpid(pid, &status, 0);
  // compress says 2 when its output came out no smaller; it is written all the same.
  bool grew = tool.command[0] == "compress" && WIFEXITED(status) && WEXITSTATUS(status) == 2;
  if (!WIFEXITED(status) || (WEXITSTATUS(status) != 0 && !grew)) {
    throw std::runtime_error(tool.command[0] + " failed");
  }
  return packed;
}

// Writes `bytes` to `fd` as far as it takes them.
bool write_all(int fd, std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    ssize_t done = write(fd, bytes.data() + at, bytes.size() - at);
    if (done <= 0) return false;
    at += static_cast<size_t>(done);
  }
  return true;
}

}  // namespace

std::string packed_bytes(const PackingTool& tool, std::string_view plain) {
  return through_tool(tool, [&](int in) { write_all(in, plain); });
}

std::string packed_zeros(const PackingTool& tool, size_t bytes) {
  return through_tool(tool, [&](int in) {
    const std::string zeros(size_t{1} << 20, '\0');
    for (size_t left = bytes; left > 0;) {
      size_t n = std::min(left, zeros.size());
      if (!write_all(in, std::string_view(zeros).substr(0, n))) break;
      left -= n;
    }
  });
}

std::string with_dictionary(std::string packed, uint32_t bytes) {
  if (!packed.starts_with(std::string_view("\xFD" "7zXZ\0", 6))) {
    // The lzma header: a byte of properties, then the dictionary's size.
    for (size_t i = 0; i < 4; ++i) packed[1 + i] = static_cast<char>(bytes >> (8 * i));
    return packed;
  }
  // The first block's header, after the stream's 12 bytes: its size, its flags,
  // the sizes the flags say are there, then the LZMA2 filter, its properties'
  // size and the one byte that says the dictionary's; last its CRC32.
  const size_t at = 12;
  const size_t size = (static_cast<unsigned char>(packed[at]) + size_t{1}) * 4;
  const unsigned flags = static_cast<unsigned char>(packed[at + 1]);
  size_t i = at + 2;
  for (unsigned sizes = ((flags >> 6) & 1U) + ((flags >> 7) & 1U); sizes > 0; --sizes) {
    while (static_cast<unsigned char>(packed[i++]) & 0x80) {
    }
  }
  if (packed.substr(i, 2) != std::string_view("\x21\x01", 2)) throw std::runtime_error("not one LZMA2 filter");
  // 2^(n/2 + 12) bytes for an even n, 3 * 2^(n/2 + 11) for an odd one, and 40
  // for 4 GiB - 1.
  unsigned char code = 0;
  while (code < 40 && ((uint32_t{2} | (code & 1U)) << (code / 2 + 11)) != bytes) ++code;
  if (code == 40 && bytes != UINT32_MAX) throw std::runtime_error("no LZMA2 dictionary of that size");
  packed[i + 2] = static_cast<char>(code);
  const uint32_t check = static_cast<uint32_t>(
      crc32(0, reinterpret_cast<const unsigned char*>(packed.data() + at), static_cast<unsigned int>(size - 4)));
  for (size_t k = 0; k < 4; ++k) packed[at + size - 4 + k] = static_cast<char>(check >> (8 * k));
  return packed;
}
