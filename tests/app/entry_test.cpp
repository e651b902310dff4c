/*
 * Runs a separate probe program through the shell for each case and compares its standard output
 * and exit status with a table, because an error that escapes main ends the whole process.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {
struct Outcome {
  std::string out;
  int status;
};

Outcome runProbe(const std::string& what) {
  const std::string command =
      "env HOME=\"$(mktemp -d)\" OCULOMATA_PROBE=" + what + " DISPLAY= " + ENTRY_PROBE;
  Outcome o{"", -1};
  FILE* p = popen(command.c_str(), "r");
  if (!p) return o;
  char buf[256];
  while (fgets(buf, sizeof buf, p)) o.out += buf;
  int st = pclose(p);
  // A child ended by a signal has no exit code, so it reports -1, which matches no case.
  o.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return o;
}
}  // namespace

TEST(Entry, ReportsEscapingErrorsAndExitsOne) {
  struct Case {
    const char* what;
    const char* out;
    int status;
  } cases[] = {
      {"none", "", 0},
      {"exception", "Oculomata::Rectangle [SIZE ERROR] boom\n", 1},
      {"text", "plain text\n", 1},
      {"std", "std error\n", 1},
  };
  for (const auto& c : cases) {
    Outcome o = runProbe(c.what);
    EXPECT_EQ(o.out, c.out) << c.what;
    EXPECT_EQ(o.status, c.status) << c.what;
  }
}
