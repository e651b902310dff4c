#include "program_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace VantorelTest {

ProgramRun::ProgramRun(const std::string& path) : ProgramRun(path, {}) {}

ProgramRun::ProgramRun(const std::string& path,
                       const std::vector<std::pair<std::string, std::string>>& env)
    : ProgramRun(path, env, {}) {}

ProgramRun::ProgramRun(const std::string& path, const std::vector<std::pair<std::string, std::string>>& env,
                       const std::vector<std::string>& args) {
  char pattern[] = "/tmp/vantorel-home-XXXXXX";
  if (!mkdtemp(pattern)) return;
  home_ = pattern;
  const std::string out = home_ + "/stdout.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    setenv("HOME", home_.c_str(), 1);
    for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
    // Built with AddressSanitizer, a program that closed its canvas has unloaded the GL
    // driver, whose last blocks then show at exit with no module to suppress them by, and
    // the status would be 1. These tests judge the program by what it shows and its exit
    // status; leaks of our own code are checked by the in-process tests.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
    setenv("ASAN_OPTIONS", asan.c_str(), 1);
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
    }
    std::vector<char*> argv{const_cast<char*>(path.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
}

ProgramRun::~ProgramRun() {
  if (pid_ > 0 && running()) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!home_.empty()) {
    const std::string command = "rm -rf '" + home_ + "'";
    if (std::system(command.c_str()) != 0) {
    }
  }
}

bool ProgramRun::running() {
  if (pid_ <= 0 || status_ >= 0) return false;
  int st = 0;
  const pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == 0) return true;
  if (r == pid_) status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
  return false;
}

bool ProgramRun::waitEnd(double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (running()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_ >= 0;
}

std::string ProgramRun::output() const {
  std::ifstream in(home_ + "/stdout.txt");
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace VantorelTest
