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

namespace {
// The program's arguments: the program first.
std::vector<std::string> commandLine(const char* program, const std::vector<std::string>& args) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

// HOME and the probe's mode, then each "NAME=value" of env; a whole example program also
// runs without the leak check: the GL driver it unloads at its end leaves blocks that the
// leak check cannot name, and its leaks are not what these tests are about.
std::vector<std::pair<std::string, std::string>> environmentFor(const std::string& home, const std::string& mode,
                                                                const std::vector<std::string>& env,
                                                                const char* program) {
  std::vector<std::pair<std::string, std::string>> out{{"HOME", home}, {"OCULOMATA_PROBE", mode}};
  if (std::strcmp(program, SESSION_PROBE) != 0) {
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
    out.emplace_back("ASAN_OPTIONS", asan);
  }
  for (const std::string& e : env) {
    const size_t eq = e.find('=');
    out.emplace_back(e.substr(0, eq), eq == std::string::npos ? "" : e.substr(eq + 1));
  }
  return out;
}
}  // namespace

Probe::Probe(const std::string& home, const std::string& mode, const std::vector<std::string>& args,
             const std::vector<std::string>& env, const char* program)
    : child_(commandLine(program, args), environmentFor(home, mode, env, program),
             {"OCULOMATA_PARTICIPANT", "OCULOMATA_SESSION"}) {}

}  // namespace SessionTest
