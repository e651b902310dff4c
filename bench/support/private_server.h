#pragma once
// What the benchmarks that start their own X server share: a private Xvfb whose display
// number the server picks itself, the counts they run for, and the process's CPU time.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace BenchSupport {

// Starts a private Xvfb (1024x768x24) and points DISPLAY at it; its pid, or -1.
inline pid_t startXvfb() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    dup2(devnull, 1);
    dup2(devnull, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, 20000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  close(fds[0]);
  if (number.empty()) return -1;
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}

// The display a benchmark draws on: DISPLAY as it is when the first argument is --display,
// otherwise a private Xvfb that lives as long as this object (on every way out of main).
class BenchDisplay {
public:
  // Starts the private server unless asked for --display; says so when it can't.
  BenchDisplay(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--display") == 0) return;
    server_ = startXvfb();
    if (server_ < 0) std::fprintf(stderr, "could not start Xvfb\n");
  }
  // Ends the private server, if one was started.
  ~BenchDisplay() {
    if (server_ <= 0) return;
    kill(server_, SIGTERM);
    waitpid(server_, nullptr, 0);
  }
  BenchDisplay(const BenchDisplay&) = delete;
  BenchDisplay& operator=(const BenchDisplay&) = delete;
  // False when the private server could not be started.
  bool ok() const { return server_ != -1; }

private:
  pid_t server_ = 0;  // 0: none asked for; -1: failed to start
};

// A count the benchmark runs for (frames, rounds): the environment variable name where it
// is set to a number, at least minimum; otherwise normal. The test suite's smoke runs set
// them small (OCULOMATA_BENCH_FRAMES, OCULOMATA_BENCH_ROUNDS).
inline int countSetting(const char* name, int normal, int minimum = 1) {
  const char* value = std::getenv(name);
  if (!value || !*value) return normal;
  const int n = std::atoi(value);
  return n < minimum ? minimum : n;
}

// User plus system CPU time of the whole process so far, in milliseconds.
inline double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

}  // namespace BenchSupport
