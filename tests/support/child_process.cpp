/*
 * Runs a child program over two pipes so that a test can read its output, write to its input and
 * learn how it ended. The constructor forks and keeps the parent's end of each pipe; line() and
 * rest() then read from the same output end, and say() writes to the input end. status() reaps the
 * child and sets reaped_, so the destructor does not signal or wait for a pid that may belong to
 * another process by then.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace OculomataTest {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::pair<std::string, std::string>>& environment,
                           const std::vector<std::string>& unset) {
  int out[2], in[2];
  if (argv.empty() || pipe2(out, O_CLOEXEC) != 0) return;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return;
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    // execv resets caught signals by itself but keeps ignored ones and the mask, so both are
    // cleared here. SIGKILL and SIGSTOP just refuse the call.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const std::string& name : unset) unsetenv(name.c_str());
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    // The copies dup2 makes lack O_CLOEXEC, so these two outlive execv while the pipe's own
    // descriptors close.
    dup2(in[0], 0);
    dup2(out[1], 1);
    execv(args[0], args.data());
    _exit(127);
  }
  // While the parent held this write end, reading would never reach the end of output.
  close(out[1]);
  close(in[0]);
  out_ = out[0];
  in_ = in[1];
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
}

std::string ChildProcess::line(int limitMs) {
  std::string text;
  char c;
  // The limit holds for each wait for a byte, not for the whole line.
  pollfd p{out_, POLLIN, 0};
  while (poll(&p, 1, limitMs) > 0 && read(out_, &c, 1) == 1 && c != '\n') text += c;
  return text;
}

std::string ChildProcess::rest(int limitMs) {
  std::string text;
  char buf[4096];
  pollfd p{out_, POLLIN, 0};
  ssize_t n;
  while (poll(&p, 1, limitMs) > 0 && (n = read(out_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

void ChildProcess::say(const std::string& text) {
  // The child may be gone already: no SIGPIPE for the test.
  sigset_t pipeSignal, old;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &old);
  ssize_t n = write(in_, text.data(), text.size());
  (void)n;
  // A zero timeout only takes a SIGPIPE already pending, which would otherwise be delivered when
  // the old mask returns.
  timespec none{0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

int ChildProcess::status(int limitMs) {
  int st = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (waitpid(pid_, &st, WNOHANG) != pid_) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &st, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  reaped_ = true;
  return st;
}

std::string describeStatus(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace OculomataTest
