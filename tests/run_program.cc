#include "tests/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/scratch_dir.h"

namespace {

// Waits for the program, typing `keys` on its terminal once the terminal is raw.
// Echoed bytes are read away so that they never fill the terminal's buffer.
int wait_typing(pid_t pid, int master, const std::string& keys, const RunLimits& limits, rusage& usage) {
  bool typed = keys.empty() || master < 0;
  int wstatus = 0;
  for (unsigned waited_ms = 0;; waited_ms += 10) {
    if (wait4(pid, &wstatus, WNOHANG, &usage) == pid) return wstatus;
    if (waited_ms >= limits.seconds * 1000) {
      kill(pid, SIGKILL);
      wait4(pid, &wstatus, 0, &usage);
      return wstatus;
    }
    if (master >= 0) {
      char echoed[4096];
      while (read(master, echoed, sizeof echoed) > 0) {
      }
      termios modes{};
      if (!typed && tcgetattr(master, &modes) == 0 && !(modes.c_lflag & ICANON)) {
        typed = write(master, keys.data(), keys.size()) == static_cast<ssize_t>(keys.size());
      }
    }
    usleep(10 * 1000);
  }
}

}  // namespace

ProgramRun run_program(const std::string& program, const std::vector<std::string>& args,
                       const std::string& input, const std::vector<std::string>& env,
                       const RunLimits& limits) {
  namespace fs = std::filesystem;
  std::string in_path = fs::temp_directory_path() / ("zeb_in_" + std::to_string(getpid()));
  std::string out_path = in_path + ".out";
  write_bytes(in_path, limits.no_terminal ? input : "");
  int master = -1, slave = -1;
  if (!limits.no_terminal && openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
    ADD_FAILURE() << "openpty";
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    // A session of its own: no terminal of the test run's can reach the program.
    setsid();
    int in = slave;
    if (slave >= 0) {
      close(master);
      ioctl(slave, TIOCSCTTY, 0);
    } else {
      in = ::open(in_path.c_str(), O_RDONLY);
    }
    int out = ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in, 0);
    dup2(out, 1);
    if (in != 0) close(in);
    close(out);
    setenv("LC_ALL", "C", 1);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    if (limits.file_size >= 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the cap then fails with EFBIG
      rlimit cap{static_cast<rlim_t>(limits.file_size), static_cast<rlim_t>(limits.file_size)};
      setrlimit(RLIMIT_FSIZE, &cap);
    }
    if (limits.processes >= 0) {
      rlimit cap{static_cast<rlim_t>(limits.processes), static_cast<rlim_t>(limits.processes)};
      setrlimit(RLIMIT_NPROC, &cap);
    }
    if (limits.unprivileged && running_as_root()) {
      // A cap on processes counts every process of the user: under a user of its
      // own (one no account has, below 65534 for systems that map no more) the
      // tests run beside it as nobody cannot use up the cap, which would fail
      // the exec itself.
      uid_t uid = limits.processes >= 0 ? 40000 + static_cast<uid_t>(getpid()) % 20000 : kNobody;
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0) _exit(126);
      if (setuid(uid) != 0 && setuid(kNobody) != 0) _exit(126);
    }
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  if (slave >= 0) close(slave);
  if (master >= 0) fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  rusage usage{};
  int wstatus = wait_typing(pid, master, input, limits, usage);
  if (master >= 0) close(master);
  ProgramRun run;
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
  run.output = read_bytes(out_path);
  run.peak_kb = usage.ru_maxrss;
  fs::remove(in_path);
  fs::remove(out_path);
  return run;
}

std::string install_zeb(const std::string& dir, const std::string& cfg) {
  namespace fs = std::filesystem;
  fs::path program = fs::path(dir) / "zeb";
  fs::copy_file(ZEB_BINARY, program, fs::copy_options::overwrite_existing);
  for (const char* helper : {"zeb-edit", "zeb-edit-convert"}) {
    fs::copy_file(fs::path(ZEB_BINARY).parent_path() / helper, fs::path(dir) / helper,
                  fs::copy_options::overwrite_existing);
  }
  write_bytes(fs::path(dir) / "zeb.cfg", cfg);
  return program.string();
}

std::string zeb_edit_program() { return (std::filesystem::path(ZEB_BINARY).parent_path() / "zeb-edit").string(); }

bool running_as_root() { return geteuid() == 0; }

std::string unprivileged_prefix() {
  return running_as_root() ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
}
