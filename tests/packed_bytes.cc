#include "tests/packed_bytes.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

std::string packed_bytes(const PackingTool& tool, std::string_view plain) {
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
    for (size_t at = 0; at < plain.size();) {
      ssize_t done = write(in[1], plain.data() + at, plain.size() - at);
      if (done <= 0) break;
      at += static_cast<size_t>(done);
    }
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
