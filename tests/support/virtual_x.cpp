#include "support/virtual_x.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace OculomataTest {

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

  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, 0);
      dup2(devnull, 1);
      dup2(devnull, 2);
    }
    if (newSession) setsid();
    execvp(cargs[0], cargs.data());
    _exit(127);
  }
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
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

int runCommand(const std::string& command) {
  int status = std::system(command.c_str());
  if (status == -1) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace OculomataTest
