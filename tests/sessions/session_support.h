#pragma once
// Helpers of the session tests: running the session probe, a private temporary folder,
// reading files and splitting CSV lines.
#include <string>
#include <vector>

#include "support/child_process.h"

namespace SessionTest {

// A fresh folder under the system's temporary folder, removed with its contents at the end
// (kept when OCULOMATA_KEEP_TEST_FILES is set).
class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }

private:
  std::string path_;
};

// The whole file, or "" when it cannot be read.
std::string readFile(const std::string& path);
// The lines of text split at CRLF; a last line without its CRLF is kept as it is (so a
// partial line shows).
std::vector<std::string> crlfLines(const std::string& text);
// The files in folder whose names end with suffix, sorted.
std::vector<std::string> filesEndingWith(const std::string& folder, const std::string& suffix);

// The probe as a child, with HOME set to home, OCULOMATA_PROBE to mode, the given
// arguments and extra environment ("NAME=value"); standard output and input are pipes.
class Probe {
public:
  Probe(const std::string& home, const std::string& mode, const std::vector<std::string>& args = {},
        const std::vector<std::string>& env = {}, const char* program = SESSION_PROBE);
  int pid() const { return child_.pid(); }
  // The next line of standard output without its end; "" at the end or after the limit.
  std::string line(int limitMs = 60000) { return child_.line(limitMs); }
  // Everything left on standard output until it ends (bounded).
  std::string rest(int limitMs = 60000) { return child_.rest(limitMs); }
  void say(const std::string& text) { child_.say(text); }
  // Waits (bounded; killed after the limit) and gives waitpid's status.
  int status(int limitMs = 60000) { return child_.status(limitMs); }

private:
  OculomataTest::ChildProcess child_;
};

}  // namespace SessionTest
