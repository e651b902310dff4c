/*
 * Runs a program as a child on two pipes, and gives tests a throwaway folder and readers for the
 * files left there. A test makes the folder, hands its path to the child as HOME, follows it with
 * line() or rest(), may write to it with say(), and takes its end with status(). Declaring the
 * folder before the probe means the child is dead before the folder is removed. Whether status()
 * has reaped the child decides what the destructor still has to do.
 */
#include "session_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace SessionTest {

TempFolder::TempFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/oculomata-session-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated copy. If
  // it fails, path_ stays empty and the destructor removes nothing.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (mkdtemp(buf.data())) path_ = buf.data();
}

TempFolder::~TempFolder() {
  // OCULOMATA_KEEP_TEST_FILES keeps the folder (and says where) for a look at the files.
  if (path_.empty()) return;
  if (std::getenv("OCULOMATA_KEEP_TEST_FILES")) {
    std::fprintf(stderr, "kept %s\n", path_.c_str());
    return;
  }
  // Write permission comes back first, since rm cannot empty a folder that a test has made
  // read-only.
  const std::string command = "chmod -R u+rwx '" + path_ + "' 2>/dev/null; rm -rf '" + path_ + "'";
  int rc = std::system(command.c_str());
  (void)rc;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> crlfLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    // Steps over both bytes of the CRLF: "a\r\n" ends here with at = 3, the size, so no empty last
    // line is added.
    at = end + 2;
  }
  return lines;
}

std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> out;
  if (DIR* d = opendir(folder.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  // readdir gives names in no particular order.
  std::sort(out.begin(), out.end());
  return out;
}

Probe::Probe(const std::string& home, const std::string& mode, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const char* program) {
  int out[2], in[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    // Ignored signals and the signal mask survive execv, and say() leaves SIGPIPE ignored in this
    // process, so later children would inherit that.
    for (int sig = 1; sig < NSIG; ++sig) signal(sig, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in[0], 0);
    dup2(out[1], 1);
    setenv("HOME", home.c_str(), 1);
    setenv("OCULOMATA_PROBE", mode.c_str(), 1);
    unsetenv("OCULOMATA_PARTICIPANT");
    unsetenv("OCULOMATA_SESSION");
    // putenv keeps the pointer itself, hence the copy. Coming after the setenv calls, an entry
    // here can replace HOME or the probe's mode.
    for (const std::string& e : env) putenv(strdup(e.c_str()));
    if (std::strcmp(program, SESSION_PROBE) != 0) {
      // A whole example program: the GL driver it unloads at its end leaves blocks that the
      // leak check cannot name, and its leaks are not what these tests are about.
      std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
      asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
    }
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  // While this process held the write end, reading would never meet the end of the child's output.
  close(out[1]);
  close(in[0]);
  out_ = out[0];
  in_ = in[1];
}

Probe::~Probe() {
  if (pid_ > 0 && !reaped_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) close(out_);
  if (in_ >= 0) close(in_);
}

std::string Probe::line(int limitMs) {
  std::string text;
  char c;
  // The limit applies to each wait for a byte, not to the whole line. Reading single bytes leaves
  // what follows the newline in the pipe for the next call.
  pollfd p{out_, POLLIN, 0};
  while (poll(&p, 1, limitMs) > 0 && read(out_, &c, 1) == 1 && c != '\n') text += c;
  return text;
}

std::string Probe::rest(int limitMs) {
  std::string text;
  char buf[4096];
  pollfd p{out_, POLLIN, 0};
  ssize_t n;
  while (poll(&p, 1, limitMs) > 0 && (n = read(out_, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

void Probe::say(const std::string& text) {
  signal(SIGPIPE, SIG_IGN);
  ssize_t n = write(in_, text.data(), text.size());
  (void)n;
}

int Probe::status(int limitMs) {
  int st = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  // Polls every 10 ms. Past the limit the status is that of the SIGKILL sent here, unless the
  // child ended just before it.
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

}  // namespace SessionTest
