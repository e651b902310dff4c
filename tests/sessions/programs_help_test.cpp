// Every installed program and example explains itself: --help tells what it shows, its keys,
// its console variables and its arguments; --version its version and commit; both end with
// 0, and an unknown argument ends it with a usage line and 2. Nothing opens a display.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/build_info.h"
#include "session_support.h"

namespace {
std::vector<std::string> programs() {
  std::vector<std::string> out;
  std::stringstream list(INSTALLED_PROGRAMS);
  std::string p;
  while (std::getline(list, p, '|'))
    if (!p.empty()) out.push_back(p);
  return out;
}

struct Outcome {
  std::string out;
  int status;
};

Outcome run(const std::string& program, const std::string& arg) {
  SessionTest::TempFolder home;
  SessionTest::Probe p(home.path(), "", {arg}, {"DISPLAY="}, program.c_str());
  Outcome r{p.rest(), -1};
  const int st = p.status();
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}
}  // namespace

TEST(InstalledPrograms, ExplainThemselvesAndRefuseUnknownArguments) {
  const std::vector<std::string> all = programs();
  ASSERT_GE(all.size(), 4u);
  for (const std::string& path : all) {
    const std::string name = path.substr(path.rfind('/') + 1);
    const Outcome help = run(path, "--help");
    EXPECT_EQ(help.status, 0) << name;
    for (const char* part : {"Usage: ", "Keys:", "Escape", "Arguments:", "--participant ID", "--session N", "--version"})
      EXPECT_NE(help.out.find(part), std::string::npos) << name << " --help lacks " << part << "\n" << help.out;
    // Every program but these, which show no console, lists its variables.
    const bool hasConsole = name != "oculomata-questionnaire" && name != "oculomata-oddball" &&
                            name != "oculomata-stroop" && name != "oculomata-contrast-threshold";
    EXPECT_EQ(help.out.find("Console variables:") != std::string::npos, hasConsole) << name << "\n" << help.out;
    EXPECT_EQ(help.out.rfind("Usage: " + name + " ", 0), 0u) << help.out;

    const Outcome version = run(path, "--version");
    EXPECT_EQ(version.status, 0) << name;
    EXPECT_EQ(version.out, name + " (Oculomata) " + Oculomata::version() + "\ncommit " + Oculomata::buildCommit() + "\n");

    const Outcome unknown = run(path, "--no-such-thing");
    EXPECT_EQ(unknown.status, 2) << name;
    EXPECT_EQ(unknown.out, "") << name;  // the usage line goes to standard error
  }
}
