// The experiment handler: the rows that nested loops write, their indices and the seeds
// that replay their order, the ending the program gives, and the record written at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/error_ending.h"
#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/experiment.h"
#include "experiment/session_end.h"
#include "process/arguments.h"
#include "session_support.h"

using Oculomata::Conditions;
using Oculomata::Exception;
using Oculomata::Experiment;
using Oculomata::SessionEnd;
using Oculomata::Trial;
using Oculomata::TrialSequence;
using SessionTest::readFile;

namespace {
// Each test works in a folder of its own, as its working folder.
class ExperimentTest : public ::testing::Test {
protected:
  // The working folder belongs to the whole process, so it is noted here and put back in TearDown.
  // If an ASSERT fails here, gtest skips the test's body.
  void SetUp() override {
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    previous_ = buf;
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  // Runs before the fixture's members are destroyed, so the process has left folder_ by the time
  // its destructor runs.
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }

  SessionTest::TempFolder folder_;
  std::string previous_;
};

// One row for each value, so a trial's thisIndex is the position of its value in the list. With no
// values the table stays empty.
Conditions table(const std::string& column, const std::vector<std::string>& values) {
  Conditions c;
  for (const std::string& v : values) c.add({{column, v}});
  return c;
}

nlohmann::json record(const std::string& json) { return nlohmann::json::parse(readFile(json)); }
}  // namespace

TEST_F(ExperimentTest, NestedLoopsWriteOneRowPerTrialWithEveryActiveLoopsCells) {
  std::string csv;
  {
    Experiment exp("nested", {"response"});
    // Declaration order fixes the header: each loop adds its table's columns and then its four
    // counters. The column "word" is shared by practice and trials and stands once, where practice
    // first brought it.
    Oculomata::Loop& practice = exp.loop("practice", table("word", {"p1", "p2"}), 1, TrialSequence::SEQUENTIAL, 1);
    Oculomata::Loop& blocks = exp.loop("blocks", table("ink", {"red", "blue"}), 1, TrialSequence::SEQUENTIAL, 2);
    // The returned loop is not used: the call makes the trials columns exist before practice
    // writes the first row, after which new columns are refused.
    exp.loop("trials", table("word", {"w1", "w2"}), 2, TrialSequence::SEQUENTIAL, 3);
    for (Trial& t : practice) t.set("response", "p" + t.text("word"));
    for (Trial& block : blocks) {
      // A loop of the same name again for each block: its columns are there already.
      for (Trial& t : exp.loop("trials", table("word", {"w1", "w2"}), 2, TrialSequence::SEQUENTIAL, 3))
        t.set("response", t.text("word") + block.text("ink"));
      // Red sets nothing and gets no row of its own; blue does. The file then holds 2 practice
      // rows, 2 blocks of 4 trials and this one, 11 in all.
      if (block.isLast()) block.set("response", "block end");  // the outer loop's own row
    }
    csv = exp.data().path();
  }
  const std::vector<std::string> lines = SessionTest::crlfLines(readFile(csv));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0],
            "loops,response,word,practice.thisRepN,practice.thisTrialN,practice.thisN,practice.thisIndex,"
            "ink,blocks.thisRepN,blocks.thisTrialN,blocks.thisN,blocks.thisIndex,"
            "trials.thisRepN,trials.thisTrialN,trials.thisN,trials.thisIndex");
  const std::vector<std::string> rows(lines.begin() + 1, lines.end());
  // The four counters are the repetition, the trial within it, the trial over the whole pass, and
  // the row of the condition table. The third trial of the red block has 1,0,2,0: repetition 1,
  // its first trial, 2 trials before it, condition 0 (w1). A loop that is not active leaves its
  // cells empty.
  const std::vector<std::string> expected = {
      "practice,pp1,p1,0,0,0,0,,,,,,,,,",
      "practice,pp2,p2,0,1,1,1,,,,,,,,,",
      "blocks/trials,w1red,w1,,,,,red,0,0,0,0,0,0,0,0",
      "blocks/trials,w2red,w2,,,,,red,0,0,0,0,0,1,1,1",
      "blocks/trials,w1red,w1,,,,,red,0,0,0,0,1,0,2,0",
      "blocks/trials,w2red,w2,,,,,red,0,0,0,0,1,1,3,1",
      "blocks/trials,w1blue,w1,,,,,blue,0,1,1,1,0,0,0,0",
      "blocks/trials,w2blue,w2,,,,,blue,0,1,1,1,0,1,1,1",
      "blocks/trials,w1blue,w1,,,,,blue,0,1,1,1,1,0,2,0",
      "blocks/trials,w2blue,w2,,,,,blue,0,1,1,1,1,1,3,1",
      "blocks,block end,,,,,,blue,0,1,1,1,,,,",
  };
  EXPECT_EQ(rows, expected);
}

TEST_F(ExperimentTest, TheSeedReplaysTheOrderAndEachPassTakesTheNext) {
  const Conditions c = table("x", {"a", "b", "c", "d", "e"});
  struct Case {
    TrialSequence::Order method;
    int repeats;
  } cases[] = {{TrialSequence::RANDOM, 3}, {TrialSequence::FULL_RANDOM, 2}, {TrialSequence::SEQUENTIAL, 2}};
  for (const Case& k : cases) {
    Experiment exp("seeded");
    Oculomata::Loop& loop = exp.loop("trials", c, k.repeats, k.method, 42);
    for (uint32_t pass = 0; pass < 2; ++pass) {
      // An independent sequence serves as the answer: pass 0 must follow seed 42 and pass 1 seed
      // 43, so a later pass is replayed from the recorded seed plus its pass number.
      const TrialSequence order(c.size(), k.repeats, k.method, 42 + pass);
      size_t n = 0;
      for (Trial& t : loop) {
        // Keeps order.condition(n) in range if the loop runs too long; the check of n after the
        // loop finds one that stops early.
        ASSERT_LT(n, order.size());
        EXPECT_EQ(t.condition(), order.condition(n)) << k.method << " pass " << pass << " trial " << n;
        EXPECT_EQ(t.text("x"), c.text(order.condition(n), "x"));
        EXPECT_EQ(t.index(), n);
        // With 5 conditions, trial 7 is in repetition 7 / 5 = 1 at place 7 % 5 = 2.
        EXPECT_EQ(t.repetition(), static_cast<int>(n / c.size()));
        EXPECT_EQ(t.trialInRepetition(), n % c.size());
        ++n;
      }
      EXPECT_EQ(n, order.size());
    }
    const auto j = record(exp.data().metadataPath());  // written at the declaration, before any close
    EXPECT_EQ(j["meta"]["trials.seed"], 42);
    EXPECT_EQ(j["seeds"], nlohmann::json::array({42}));
    // No cell was set in these loops, yet each finished trial counts as a row: for RANDOM, 2
    // passes of 5 conditions and 3 repetitions make 30.
    EXPECT_EQ(exp.data().rows(), static_cast<long>(2 * c.size() * k.repeats));
  }
}

TEST_F(ExperimentTest, ABreakWritesTheTrialAndAnExceptionWritesNothing) {
  Experiment exp("leave", {"answer"});
  Oculomata::Loop& loop = exp.loop("trials", table("x", {"1", "2", "3", "4"}), 1, TrialSequence::SEQUENTIAL, 0);
  // Zero repeats and an empty table differ: this loop gives no trials, while blocks below, also
  // without conditions but with one repeat, gives one.
  Oculomata::Loop& empty = exp.loop("empty", Conditions(), 0, TrialSequence::SEQUENTIAL, 0);
  Oculomata::Loop& blocks = exp.loop("blocks", Conditions(), 1, TrialSequence::SEQUENTIAL, 0);
  for (Trial& t : loop) {
    t.set("answer", "given");
    if (t.index() == 1) break;
  }
  EXPECT_EQ(exp.data().rows(), 2);
  try {
    for (Trial& t : loop) {
      t.set("answer", "lost");
      // Trial 0 of this pass was written when the loop moved on. Trial 1 already holds an answer,
      // but the exception unwinds through it and it is dropped, so the count goes from 2 to 3.
      if (t.index() == 1) throw Exception("boom");
    }
  } catch (const Exception&) {
  }
  EXPECT_EQ(exp.data().rows(), 3);  // the first trial of that pass only
  // The loop is no longer active and runs again; a loop of no repeats has no trials.
  int trials = 0;
  for (Trial& t : loop) trials += t.count() > 0;
  EXPECT_EQ(trials, 4);
  int none = 0;
  for (Trial& t : empty) none += t.count() > 0;
  EXPECT_EQ(none, 0);
  // A trial's empty table has one condition and no cells to read.
  for (Trial& t : blocks) EXPECT_THROW(t.text("x"), Exception);
}

TEST_F(ExperimentTest, ALoopNeedingNewColumnsAfterTheFirstRowIsRefused) {
  Experiment exp("late", {"answer"});
  for (Trial& t : exp.loop("trials", table("x", {"1"}), 1, TrialSequence::SEQUENTIAL, 0)) t.set("answer", 1);
  const struct {
    const char* what;
    std::function<void()> act;
    const char* inMessage;
  } cases[] = {
      {"new loop", [&] { exp.loop("later", table("y", {"1"}), 1, TrialSequence::SEQUENTIAL, 0); },
       "declare every loop before the first row"},
      {"new column", [&] { exp.loop("trials", table("z", {"1"}), 1, TrialSequence::SEQUENTIAL, 0); }, "\"z\""},
      {"bad name", [&] { exp.loop("a b", table("x", {"1"}), 1, TrialSequence::SEQUENTIAL, 0); }, "\"a b\""},
      {"negative repeats", [&] { exp.loop("trials", table("x", {"1"}), -1, TrialSequence::SEQUENTIAL, 0); }, "-1"},
      {"nested in itself", [&] {
         // Declaring trials again is allowed, as its columns exist; the refusal has to come when
         // the inner for starts a pass while the outer one is active.
         Oculomata::Loop& l = exp.loop("trials", table("x", {"1"}), 1, TrialSequence::SEQUENTIAL, 0);
         for (Trial& t : l) for (Trial& u : l) (void)t, (void)u;
       }, "inside itself"},
  };
  for (const auto& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      // The cases share one exception type, so the message is what shows that the refusal came for
      // the right reason.
      EXPECT_NE(e.message().find(c.inMessage), std::string::npos) << c.what << ": " << e.message();
    }
  }
  // The same loop again needs no new column.
  EXPECT_NO_THROW(exp.loop("trials", table("x", {"2"}), 1, TrialSequence::SEQUENTIAL, 0));
}

TEST_F(ExperimentTest, AbortRecordsTheEndingAndTheEntryEndsQuietly) {
  struct Case {
    const char* ending;
  } cases[] = {{"escape"}, {"completed"}};
  for (const Case& c : cases) {
    std::string json, csv;
    bool reported = false;
    // A static needs no capture, so the reporting lambda below can do without one; it is pointed
    // at this pass's own flag each time round.
    static bool* said;
    said = &reported;
    const int status = Oculomata::runReportingErrors(
        [&] {
          Experiment exp("aborted", {"answer"});
          json = exp.data().metadataPath();
          csv = exp.data().path();
          for (Trial& t : exp.loop("trials", table("x", {"1", "2", "3"}), 1, TrialSequence::SEQUENTIAL, 0)) {
            t.set("answer", "a");
            if (t.index() == 2) {
              // Without an argument abort means "escape". It does not return, so the next line
              // serves the "completed" case.
              if (std::string(c.ending) == "escape") exp.abort();
              exp.abort(c.ending);
            }
          }
        },
        [](const std::string&) { *said = true; });
    EXPECT_EQ(status, 0) << c.ending;
    EXPECT_FALSE(reported) << c.ending;
    const auto j = record(json);
    EXPECT_EQ(j["ending"], c.ending);  // not "error", though SessionEnd unwound through the file
    EXPECT_EQ(j["rows"], 2);           // the trial under way is not written
    EXPECT_EQ(SessionTest::crlfLines(readFile(csv)).size(), 3u);
  }
  // An ending that is none of the four is refused before anything closes.
  Experiment exp("kept", {"answer"});
  try {
    exp.abort("crashed");
    ADD_FAILURE() << "abort(\"crashed\") ended the session";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find("\"crashed\""), std::string::npos) << e.message();
  } catch (const SessionEnd&) {
    ADD_FAILURE() << "abort(\"crashed\") ended the session";
  }
  EXPECT_TRUE(exp.data().isOpen());
}

TEST_F(ExperimentTest, MetaKeepsItsJsonTypesAndIsWrittenAtOnce) {
  Oculomata::DataFile f("meta", {"a"});
  f.setMeta("text", "a \"quoted\" text");
  // In C++ a pointer converts to bool in preference to std::string, so this checks that a const
  // char* arrives as text and not as true.
  f.setMeta("pointer", static_cast<const char*>("from a pointer"));
  f.setMeta("int", 3);
  f.setMeta("long", 1L << 40);
  f.setMeta("double", 0.25);
  f.setMeta("yes", true);
  // JSON has no number for NaN or infinity, so the record holds them as the strings "nan" and
  // "-inf".
  f.setMeta("nan", std::nan(""));
  f.setMeta("inf", -std::numeric_limits<double>::infinity());
  f.addSeed(7);
  const auto j = record(f.metadataPath());  // the file is still open
  EXPECT_EQ(j["ending"], "running");
  const auto& m = j["meta"];
  EXPECT_EQ(m["text"], "a \"quoted\" text");
  EXPECT_EQ(m["pointer"], "from a pointer");
  // The type is checked apart from the value because nlohmann::json compares an integer and a
  // float by value: 3.0 would equal 3.
  EXPECT_TRUE(m["int"].is_number_integer());
  EXPECT_EQ(m["int"], 3);
  EXPECT_EQ(m["long"], 1LL << 40);
  EXPECT_TRUE(m["double"].is_number_float());
  EXPECT_EQ(m["double"], 0.25);
  EXPECT_TRUE(m["yes"].is_boolean());
  EXPECT_EQ(m["yes"], true);
  EXPECT_EQ(m["nan"], "nan");
  EXPECT_EQ(m["inf"], "-inf");
  EXPECT_EQ(j["seeds"], nlohmann::json::array({7}));
  EXPECT_THROW(f.setMeta("options", 1), Exception);  // the declared options' key
  EXPECT_TRUE(SessionTest::filesEndingWith(folder_.path() + "/data", ".tmp").empty());
}

TEST_F(ExperimentTest, ColumnsWidenOnlyBeforeTheFirstRow) {
  Oculomata::DataFile f("wide", {"a"});
  f.addColumns({"a", "b", "c"});
  f.set("c", 3).commit();
  EXPECT_THROW(f.addColumns({"d"}), Exception);
  EXPECT_NO_THROW(f.addColumns({"b"}));
  EXPECT_THROW(f.addColumns({""}), Exception);
  // Read while f is open: the committed row is in the file, with empty cells for a and b, which
  // were not set.
  EXPECT_EQ(readFile(f.path()), "a,b,c\r\n,,3\r\n");
  EXPECT_EQ(record(f.metadataPath())["columns"], nlohmann::json::array({"a", "b", "c"}));
}

TEST_F(ExperimentTest, ARelativeConditionsFileIsFoundInTheStartFolder) {
  SessionTest::TempFolder start;
  {
    std::ofstream(start.path() + "/c.csv", std::ios::binary) << "x\n1\n2\n";
  }
  ASSERT_EQ(chdir(start.path().c_str()), 0);
  // Notes the working folder of this moment as the start folder, so it must come between the two
  // chdir calls.
  Oculomata::CommandLine::recordStartFolder();
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);  // the framework moves into the user area
  EXPECT_EQ(Conditions::load("c.csv").size(), 2u);
  // A file in the working folder alone is still found there.
  {
    std::ofstream(folder_.path() + "/w.csv", std::ios::binary) << "x\n1\n";
  }
  EXPECT_EQ(Conditions::load("w.csv").size(), 1u);
  try {
    Conditions::load("missing.csv");
    ADD_FAILURE() << "a missing file loaded";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find("\"" + start.path() + "/missing.csv\""), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("\"" + folder_.path() + "/missing.csv\""), std::string::npos) << e.message();
  }
  // Messages about the contents name the absolute path the file was read from.
  {
    // The last line has no newline, so its 2 could be the start of a longer value; such a file is
    // refused as cut off.
    std::ofstream(start.path() + "/bad.csv", std::ios::binary) << "x\n1\n2";
  }
  try {
    Conditions::load("bad.csv");
    ADD_FAILURE() << "a cut-off file loaded";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find(start.path() + "/bad.csv"), std::string::npos) << e.message();
  }
  // The start folder is kept for the whole process, so it is set back to the original for the
  // tests that follow. The last chdir returns to folder_, as SetUp left things.
  ASSERT_EQ(chdir(previous_.c_str()), 0);
  Oculomata::CommandLine::recordStartFolder();
  ASSERT_EQ(chdir(folder_.path().c_str()), 0);
}
