// oculomata-stroop end to end: a simulated participant reads each word's ink off the screen
// and answers it by key (one practice answer wrong on purpose), goes on from the
// instructions and the break with Space, and the data file holds one row per trial with
// the loops' cells; Escape ends a session as "escape"; a missing conditions file is named.
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "example_support.h"
#include "experiment/conditions.h"

using namespace ExampleTest;

namespace {

// What the screen shows: a coloured word ("r", "g", "b" for its ink), a message (white text
// across much of the screen), or something else (fixation, feedback, the blank between).
std::string shown(const ScreenShot& s) {
  int left = s.width, right = -1;
  for (int y = 200; y < 568; ++y) {
    for (int x = 100; x < 924; ++x) {
      const VantorelTest::Rgb& p = s.at(x, y);
      if (p.r == 255 && p.g == 0 && p.b == 0) return "r";
      if (p.r == 0 && p.g == 255 && p.b == 0) return "g";
      if (p.r == 0 && p.g == 0 && p.b == 255) return "b";
      if (p.r == 255 && p.g == 255 && p.b == 255) left = std::min(left, x), right = std::max(right, x);
    }
  }
  return right - left > 300 ? "message" : "other";
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The one file in folder whose name ends with suffix, or "".
std::string onlyFile(const std::string& folder, const std::string& suffix) {
  std::vector<std::string> found;
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) {
      const std::string name = e->d_name;
      if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        found.push_back(folder + "/" + name);
    }
    closedir(d);
  }
  return found.size() == 1 ? found[0] : "";
}

using StroopTest = ExampleProgramTest;

TEST_F(StroopTest, APracticeAndTwoBlocksWriteOneRowPerTrial) {
  ProgramRun run(OCULOMATA_STROOP, {}, {"--blocks", "2", "--repeats", "1", "--conditions", STROOP_CONDITIONS});
  ASSERT_TRUE(run.started());
  int answers = 0, messages = 0;
  bool sawWrong = false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
  while (run.running() && std::chrono::steady_clock::now() < until) {
    const ScreenShot s = VantorelTest::grabScreen();
    if (!s.ok()) continue;
    const std::string what = shown(s);
    if (what == "other") {
      // The practice's feedback for a wrong answer is pink.
      for (int y = 340; y < 428 && !sawWrong; ++y)
        for (int x = 380; x < 644 && !sawWrong; ++x)
          sawWrong = s.at(x, y).r == 255 && s.at(x, y).g > 100 && s.at(x, y).g < 160;
      continue;
    }
    // The second answer is wrong on purpose: another ink's key.
    const std::string key = what == "message" ? "space" : answers == 1 ? (what == "r" ? "g" : "r") : what;
    // A participant takes a while to answer; a virtual retrace stamps the onset up to a
    // period after the word reached the screen.
    if (what != "message") pause(0.15);
    ASSERT_TRUE(VantorelTest::tapKey(key));
    (what == "message" ? messages : answers) += 1;
    // Until the screen moves on.
    waitForScreen([&](const ScreenShot& t) { return shown(t) != what; }, 10);
  }
  ASSERT_TRUE(run.waitEnd(10)) << answers << " answers, " << messages << " messages; " << run.output();
  EXPECT_EQ(run.status(), 0) << run.output();
  EXPECT_EQ(answers, 27);
  EXPECT_EQ(messages, 3);  // the instructions, the start of the main part, one break
  EXPECT_TRUE(sawWrong);

  const std::string data = run.home() + "/Documents/Oculomata/data";
  const std::string csv = onlyFile(data, ".csv");
  ASSERT_FALSE(csv.empty());
  EXPECT_EQ(run.output(), "27 trials written to " + csv + "\n");
  const Oculomata::Conditions rows = Oculomata::Conditions::load(csv);
  ASSERT_EQ(rows.size(), 27u);
  int wrong = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows.text(i, "loops"), i < 9 ? "practice" : "blocks/trials") << i;
    EXPECT_EQ(rows.text(i, "response") == rows.text(i, "key"), rows.text(i, "correct") == "1") << i;
    wrong += rows.text(i, "correct") == "0";
    EXPECT_GT(rows.number(i, "rt_ms"), 100) << i;
    EXPECT_LT(rows.number(i, "rt_ms"), 2500) << i;
    if (i >= 9) {
      EXPECT_EQ(rows.number(i, "blocks.thisN"), (i - 9) / 9) << i;
      EXPECT_EQ(rows.number(i, "trials.thisN"), (i - 9) % 9) << i;
      EXPECT_EQ(rows.text(i, "practice.thisN"), "") << i;
    } else {
      EXPECT_EQ(rows.number(i, "practice.thisN"), i) << i;
    }
  }
  EXPECT_EQ(wrong, 1);
  const auto record = nlohmann::json::parse(readFile(csv.substr(0, csv.size() - 4) + ".json"));
  EXPECT_EQ(record["ending"], "completed");
  EXPECT_EQ(record["meta"]["options"]["blocks"], 2);
  EXPECT_TRUE(record["meta"]["practice.seed"].is_number());
  EXPECT_TRUE(record["meta"]["trials.seed"].is_number());
}

TEST_F(StroopTest, EscapeEndsTheSessionAsEscape) {
  ProgramRun run(OCULOMATA_STROOP, {}, {"--conditions", STROOP_CONDITIONS});
  ASSERT_TRUE(run.started());
  ASSERT_EQ(shown(waitForScreen([](const ScreenShot& s) { return shown(s) == "message"; }, 20)), "message");
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  const std::string ink = shown(waitForScreen([](const ScreenShot& s) { return shown(s).size() == 1; }, 20));
  ASSERT_EQ(ink.size(), 1u);
  ASSERT_TRUE(VantorelTest::tapKey(ink));
  waitForScreen([&](const ScreenShot& s) { return shown(s) != ink; }, 10);
  expectEndsOnEscape(run);
  const std::string json = onlyFile(run.home() + "/Documents/Oculomata/data", ".json");
  ASSERT_FALSE(json.empty());
  const auto record = nlohmann::json::parse(readFile(json));
  EXPECT_EQ(record["ending"], "escape");
  EXPECT_EQ(record["rows"], 1);
}

TEST_F(StroopTest, AMissingConditionsFileIsNamedWithThePathsTried) {
  ProgramRun run(OCULOMATA_STROOP, {}, {"--conditions", "no_such_stroop.csv"});
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(run.waitEnd(20));
  EXPECT_EQ(run.status(), 1);
  char here[4096];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  EXPECT_NE(run.output().find("\"" + std::string(here) + "/no_such_stroop.csv\""), std::string::npos) << run.output();
  EXPECT_NE(run.output().find("\"" + run.home() + "/Documents/Oculomata/no_such_stroop.csv\""), std::string::npos)
      << run.output();
}

}  // namespace
