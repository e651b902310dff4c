#include "support/virtual_x.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace OculomataTest {

namespace {
// The parent-death signal of a child goes off when the *thread* that forked it ends, not
// the process. Servers are therefore forked from the main thread, or, for callers on
// other threads, from one thread that is started once and lives as long as the process.
class LastingThread {
public:
  // Runs job on the lasting thread and waits for it.
  static void run(const std::function<void()>& job) {
    static LastingThread* thread = new LastingThread;  // never ends, never destroyed
    std::unique_lock<std::mutex> lock(thread->mutex_);
    thread->idle_.wait(lock, [&] { return thread->job_ == nullptr; });
    bool done = false;
    thread->job_ = &job;
    thread->done_ = &done;
    thread->wake_.notify_all();
    thread->idle_.wait(lock, [&] { return done; });
  }

private:
  LastingThread() { std::thread([this] { loop(); }).detach(); }
  void loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return job_ != nullptr; });
      (*job_)();
      *done_ = true;
      job_ = nullptr;
      idle_.notify_all();
    }
  }
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  const std::function<void()>* job_ = nullptr;
  bool* done_ = nullptr;
};

bool onMainThread() { return static_cast<pid_t>(syscall(SYS_gettid)) == getpid(); }

// Forks a child that runs child() (which must not return) and returns its pid, or -1.
// The child gets SIGTERM when the process that called this ends, however it ends.
pid_t forkDyingWithUs(const std::function<void()>& child) {
  const pid_t parent = getpid();
  pid_t pid = -1;
  auto forkNow = [&] {
    pid = fork();
    if (pid != 0) return;
    // From here on only async-signal-safe calls: the parent may have other threads.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(1);  // the parent ended before the signal was set
    child();
    _exit(127);
  };
  if (onMainThread())
    forkNow();
  else
    LastingThread::run(forkNow);
  return pid;
}
}  // namespace

VirtualX::VirtualX(int width, int height, int depth) {
  if (const char* d = std::getenv("DISPLAY")) {
    previous_ = d;
    hadPrevious_ = true;
  }
  const std::string screen =
      std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
  pid_ = startXServer({"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"}, false,
                      20000, display_, error_);
  if (pid_ <= 0) {
    error_ += " (is the xvfb package installed?)";
    return;
  }
  setenv("DISPLAY", display_.c_str(), 1);
}

VirtualX::~VirtualX() {
  stopXServer(pid_);
  if (hadPrevious_) {
    setenv("DISPLAY", previous_.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

pid_t startXServer(const std::vector<std::string>& argv, bool newSession, int timeoutMs,
                   std::string& display, std::string& error) {
  int fds[2];
  if (pipe(fds) != 0) {
    error = "pipe failed";
    return -1;
  }
  std::vector<std::string> args = argv;
  args.push_back("-displayfd");
  args.push_back(std::to_string(fds[1]));
  std::vector<char*> cargs;
  for (std::string& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);

  // The server dies with this process (SIGTERM lets the Xorg dummy put its mode back).
  pid_t pid = forkDyingWithUs([&] {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    if (newSession) setsid();
    execvp(cargs[0], cargs.data());
  });
  close(fds[1]);
  if (pid < 0) {
    close(fds[0]);
    error = "fork failed";
    return -1;
  }
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  char c;
  while (poll(&p, 1, timeoutMs) > 0) {
    if (read(fds[0], &c, 1) <= 0 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    stopXServer(pid);
    error = argv[0] + " did not report a display";
    return -1;
  }
  display = ":" + number;
  return pid;
}

void stopXServer(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  // A server that has not ended after a while (seen under a heavily loaded machine) is
  // killed, so that a test never hangs at its end waiting for it.
  int status;
  for (int i = 0; i < 1000; ++i) {  // 10 s
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace OculomataTest
