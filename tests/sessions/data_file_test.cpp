// Data files in the process: round trips through the conditions reader, the record beside
// them, names that never overwrite, the owner-only folder, and the errors a user meets.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "core/exception.h"
#include "experiment/conditions.h"
#include "experiment/data_file.h"
#include "session_support.h"

using Oculomata::Conditions;
using Oculomata::DataFile;
using Oculomata::Exception;
using SessionTest::readFile;

namespace {
// Each test works in a folder of its own, as its working folder.
class DataFileTest : public ::testing::Test {
protected:
  // DataFile puts its "data" folder under the working folder, so the test moves into its own
  // folder first. The old working folder is read before the move, as it could not be found
  // afterwards. If an assertion fails here, the test body is skipped.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    previous_ = buf;
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
  // Runs before the members are destroyed, so the process has left folder_ by the time its
  // destructor runs.
  void TearDown() override { ASSERT_EQ(chdir(previous_.c_str()), 0); }
  std::string dataFolder() const { return folder_.path() + "/data"; }

  SessionTest::TempFolder folder_;
  std::string previous_;
};

// Reads the record from disk at each call, so calls before and after a change to the file can be
// compared. Text that is not valid JSON throws and fails the test.
nlohmann::json record(const DataFile& f) { return nlohmann::json::parse(readFile(f.metadataPath())); }

// Runs body in a child process and gives its exit status (for limits that must not touch
// the test process).
int inChild(const std::function<int()>& body) {
  const pid_t pid = fork();
  // _exit ends the child without running exit handlers or flushing stdio buffers copied from the
  // parent, so the child neither repeats the test program's output nor goes on with its tests.
  if (pid == 0) _exit(body());
  int st = 0;
  waitpid(pid, &st, 0);
  // A child killed by a signal gives 100 plus the signal's number, such as 109 for SIGKILL (9),
  // which keeps it apart from the small codes that the bodies return.
  return WIFEXITED(st) ? WEXITSTATUS(st) : 100 + (WIFSIGNALED(st) ? WTERMSIG(st) : 0);
}
}  // namespace

TEST_F(DataFileTest, TextRoundTripsThroughTheConditionsReader) {
  const std::vector<std::string> texts = {
      "plain", "", "a,b", "say \"hi\"", "\"", "line\nbreak", "crlf\r\nin it", "  spaced  ",
      "\xc3\xbc\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", ",\",\n,", "trailing,"};
  std::string path;
  {
    // The inner scope destroys the file, and so closes it, before the reader loads it. The third
    // column's name holds a comma and quotes, so the header row needs quoting as well.
    DataFile f("text", {"i", "text", "odd, \"name\""});
    // The same text goes into a middle cell and into the last one, where it is followed by a comma
    // and by the line's end.
    for (size_t i = 0; i < texts.size(); ++i) f.set("i", static_cast<int>(i)).set("text", texts[i]).set("odd, \"name\"", texts[i]).commit();
    path = f.path();
  }
  const Conditions c = Conditions::load(path);
  ASSERT_EQ(c.size(), texts.size());
  EXPECT_EQ(c.names(), (std::vector<std::string>{"i", "text", "odd, \"name\""}));
  for (size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(c.text(i, "text"), texts[i]) << i;
    EXPECT_EQ(c.text(i, "odd, \"name\""), texts[i]) << i;
    EXPECT_EQ(c.number(i, "i"), static_cast<double>(i));
  }
}

TEST_F(DataFileTest, NumbersReadBackBitForBit) {
  std::vector<double> values = {0.0, -0.0, 1.0, 0.1, 1.0 / 3.0, -2.5e-300, 1e300, 6.02214076e23,
                                std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::max(), std::numeric_limits<double>::epsilon()};
  // The fixed seed gives the same 500 bit patterns on every run, so a failure can be repeated.
  std::mt19937_64 g(7);
  for (int i = 0; i < 500; ++i) {
    double d;
    uint64_t bits = g();
    // Random bits taken as a double reach the whole range of exponents, subnormal numbers
    // included. Infinities and NaNs are left out.
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) values.push_back(d);
  }
  std::string path;
  {
    DataFile f("numbers", {"x", "n", "l", "b"});
    for (double v : values) f.set("x", v).commit();
    // The smallest int is written as a difference because 2147483648 does not fit in an int.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: a long that went through a double
    // would come back ending in 992.
    f.set("n", -2147483647 - 1).set("l", 9007199254740993L).set("b", true).commit();
    path = f.path();
  }
  const Conditions c = Conditions::load(path);
  ASSERT_EQ(c.size(), values.size() + 1);
  for (size_t i = 0; i < values.size(); ++i) {
    const double back = c.number(i, "x");
    // The bytes are compared because == takes -0.0 and 0.0 as equal and would miss a lost sign.
    EXPECT_EQ(std::memcmp(&back, &values[i], sizeof back), 0) << values[i] << " came back as " << back;
    EXPECT_EQ(c.text(i, "n"), "");  // unset cells are empty
  }
  EXPECT_EQ(c.text(values.size(), "n"), "-2147483648");
  // Compared as text, since reading the cell as a double would lose the last digit.
  EXPECT_EQ(c.text(values.size(), "l"), "9007199254740993");
  EXPECT_EQ(c.text(values.size(), "b"), "1");
  EXPECT_EQ(c.text(values.size(), "x"), "");  // a committed row starts the next one empty
}

TEST_F(DataFileTest, NamesNeverOverwriteAndTheFolderIsTheOwnersAlone) {
  std::vector<std::string> paths;
  std::vector<std::unique_ptr<DataFile>> files;
  for (int i = 0; i < 3; ++i) {
    // The three files stay open together, with the same name, participant and session, so their
    // paths have to differ in what follows that prefix.
    files.push_back(std::make_unique<DataFile>("same", std::vector<std::string>{"a"}));
    paths.push_back(files.back()->path());
  }
  EXPECT_NE(paths[0], paths[1]);
  EXPECT_NE(paths[1], paths[2]);
  EXPECT_NE(paths[0], paths[2]);
  for (const std::string& p : paths) {
    EXPECT_EQ(p.rfind(dataFolder() + "/same_anonymous_s1_", 0), 0u) << p;
    EXPECT_EQ(p.substr(p.size() - 4), ".csv");
  }
  struct stat st {};
  ASSERT_EQ(stat(dataFolder().c_str(), &st), 0);
  // The folder's mode must be exactly 0700. For the CSV it is enough that group and others have no
  // permission at all.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(paths[0].c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0077, 0u);
  // A record already there from another run keeps its CSV's stem taken too.
  files.clear();
  EXPECT_EQ(SessionTest::filesEndingWith(dataFolder(), ".json").size(), 3u);
}

TEST_F(DataFileTest, ClearErrorsForWhatCannotBeDone) {
  struct Case {
    const char* what;
    // Each action makes its own DataFile, so an error in one case leaves nothing closed or half
    // set for the next.
    std::function<void()> act;
    const char* inMessage;
  } cases[] = {
      {"undeclared column", [] { DataFile f("e", {"a"}); f.set("b", 1); }, "\"b\" was not declared"},
      {"set after close", [] { DataFile f("e", {"a"}); f.close(); f.set("a", 1); }, "after"},
      {"commit after close", [] { DataFile f("e", {"a"}); f.close(); f.commit(); }, "after"},
      {"bad name", [] { DataFile f("../up", {"a"}); }, "\"../up\" is not valid"},
      {"no columns", [] { DataFile f("e", {}); }, "at least one column"},
      {"empty column", [] { DataFile f("e", {"a", ""}); }, "column 2"},
      {"twice", [] { DataFile f("e", {"a", "b", "a"}); }, "\"a\" is declared twice"},
      {"unknown ending", [] { DataFile f("e", {"a"}); f.close("crashed"); }, "\"crashed\""},
  };
  for (const Case& c : cases) {
    try {
      c.act();
      ADD_FAILURE() << c.what << ": no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "DATA FILE ERROR") << c.what;
      // A part of the message is looked for, so its wording can change around the name or the
      // column number that the user needs.
      EXPECT_NE(e.message().find(c.inMessage), std::string::npos) << c.what << ": " << e.message();
    }
  }
  // A data folder that cannot be made.
  ASSERT_EQ(chmod(folder_.path().c_str(), 0500), 0);
  if (access(".", W_OK) != 0) {  // not when the tests run as root
    EXPECT_THROW(DataFile("e", {"a"}), Exception);
  }
  ASSERT_EQ(chmod(folder_.path().c_str(), 0700), 0);
}

TEST_F(DataFileTest, AFileSizeLimitFailsTheCommitAndKeepsTheRowsBefore) {
  // Each case: the size limit in bytes, and whether the file is durable.
  for (const bool durable : {false, true}) {
    // A new folder for each pass, so that exactly one CSV is found below.
    SessionTest::TempFolder here;
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    // The limit holds for a whole process, so it is set in a child. Going over it also raises
    // SIGXFSZ, whose default action kills the process; that would show as a status above 100. The
    // codes 3 to 7 tell which step failed.
    const int status = inChild([&] {
      try {
        DataFile f("limit", {"i", "text"});
        f.setDurable(durable);
        rlimit lim{4096, 4096};
        if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
        // The bound is far beyond the limit. A row is about 106 bytes, so 4096 bytes are used up
        // near row 39, and reaching the end of the loop means that no commit failed (6).
        for (int i = 1; i < 100000; ++i) {
          try {
            f.set("i", i).set("text", std::string(100, 'x')).commit();
          } catch (const Exception& e) {
            if (e.message().find("row " + std::to_string(i) + " could not be written") == std::string::npos) return 4;
            // The failed row must not be counted: if row 39 fails, rows() is 38.
            if (f.rows() != i - 1) return 5;
            lim = {RLIM_INFINITY, RLIM_INFINITY};
            setrlimit(RLIMIT_FSIZE, &lim);
            f.close();
            return 0;
          }
        }
        return 6;
      } catch (...) {
        return 7;
      }
    });
    EXPECT_EQ(status, 0) << durable;
    const auto csv = SessionTest::filesEndingWith(here.path() + "/data", ".csv");
    ASSERT_EQ(csv.size(), 1u);
    const std::string text = readFile(csv[0]);
    ASSERT_GE(text.size(), 2u);
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");  // no partial row
    const Conditions c = Conditions::load(csv[0]);
    // The numbers run from 1 without a gap, so the rows committed before the failure are all in
    // their places.
    for (size_t i = 0; i < c.size(); ++i) EXPECT_EQ(c.number(i, "i"), static_cast<double>(i + 1));
    EXPECT_GT(c.size(), 10u);
    const auto json = nlohmann::json::parse(readFile(csv[0].substr(0, csv[0].size() - 4) + ".json"));
    // The record's count must agree with the rows that the reader finds in the CSV. The ending is
    // "completed" because the exception was caught and close() was called in the normal way.
    EXPECT_EQ(json["rows"], c.size());
    EXPECT_EQ(json["ending"], "completed");
    // Leaves the pass's folder before it is destroyed at the end of the loop body.
    ASSERT_EQ(chdir(folder_.path().c_str()), 0);
  }
}

TEST_F(DataFileTest, TheRecordSaysWhatProducedTheFileAndHowItEnded) {
  DataFile f("record", {"a", "b"});
  f.addSeed(12345);
  f.setMeta("condition", "pilot, \"quoted\"");
  f.setMeta("note", "first");
  f.setMeta("note", "replaced");
  // The record can be read while the file is still open, with "running" as its ending and no end
  // time.
  nlohmann::json j = record(f);
  EXPECT_EQ(j["ending"], "running");
  EXPECT_EQ(j["rows"], 0);
  EXPECT_TRUE(j["end"].is_null());
  EXPECT_EQ(j["participant"], "anonymous");
  EXPECT_EQ(j["session"], 1);
  EXPECT_TRUE(j["library"]["version"].is_string());
  EXPECT_TRUE(j["library"]["commit"].is_string());
  EXPECT_TRUE(j["host"].is_string());
  EXPECT_NE(j["os"].get<std::string>().find("Linux"), std::string::npos);
  // Compares lengths alone: 24 characters, with milliseconds and a final Z.
  EXPECT_EQ(j["start"].get<std::string>().size(), std::string("2026-01-01T00:00:00.000Z").size());
  EXPECT_TRUE(j["display"].is_null());  // no canvas
  f.set("a", 1).commit();
  f.set("b", 2).commit();
  f.close("escape");
  j = record(f);
  EXPECT_EQ(j["ending"], "escape");
  EXPECT_EQ(j["rows"], 2);
  EXPECT_TRUE(j["end"].is_string());
  // Times of this fixed form sort as text in order of time. They may be equal when the file is
  // opened and closed within one millisecond.
  EXPECT_GE(j["end"].get<std::string>(), j["start"].get<std::string>());
  EXPECT_EQ(j["seeds"], nlohmann::json::array({12345}));
  EXPECT_EQ(j["meta"]["condition"], "pilot, \"quoted\"");
  EXPECT_EQ(j["meta"]["note"], "replaced");
  EXPECT_EQ(j["columns"], nlohmann::json::array({"a", "b"}));
  // No temporary file is left beside it.
  EXPECT_TRUE(SessionTest::filesEndingWith(dataFolder(), ".tmp").empty());
  // Closing twice changes nothing; the destructor after close neither.
  f.close();
  // close() without an argument would record "completed", so "escape" shows that the second call
  // did not write the ending again.
  EXPECT_EQ(record(f)["ending"], "escape");
}

TEST_F(DataFileTest, TypedEndingsCloseAsTheirText) {
  const std::pair<DataFile::Ending, const char*> cases[] = {{DataFile::ENDING_COMPLETED, "completed"},
                                                            {DataFile::ENDING_ESCAPE, "escape"},
                                                            {DataFile::ENDING_ERROR, "error"},
                                                            {DataFile::ENDING_SIGNAL, "signal"}};
  for (const auto& [ending, text] : cases) {
    // The typed ending and its text must agree both in endingText and in the record that close
    // writes.
    EXPECT_STREQ(DataFile::endingText(ending), text);
    DataFile f("typed", {"a"});
    f.close(ending);
    EXPECT_EQ(record(f)["ending"], text);
  }
}

TEST_F(DataFileTest, AnExceptionUnwindingThroughTheFileIsAnError) {
  std::string json;
  try {
    DataFile f("unwind", {"a"});
    // The path is kept outside the block because the file is gone by the time its record is read.
    json = f.metadataPath();
    f.set("a", 1).commit();
    // Nothing calls close, so the destructor has to tell this unwinding from a normal end of scope
    // and record "error". The row committed before it still counts.
    throw Exception("boom");
  } catch (const Exception&) {
  }
  const auto j = nlohmann::json::parse(readFile(json));
  EXPECT_EQ(j["ending"], "error");
  EXPECT_EQ(j["rows"], 1);
}

TEST_F(DataFileTest, MillisecondsCountFromTheOpening) {
  DataFile f("clock", {"a"});
  const Oculomata::Clock open = f.openTime();
  EXPECT_EQ(f.ms(open), 0.0);
  // 2,500,000 ns are 2.5 ms. A time before the opening gives a negative value, not a huge unsigned
  // one.
  EXPECT_DOUBLE_EQ(f.ms(open + Oculomata::Clock(2500000)), 2.5);  // ticks are nanoseconds
  EXPECT_DOUBLE_EQ(f.ms(open - Oculomata::Clock(1000000)), -1.0);
}

TEST_F(DataFileTest, ARemovedDataFolderFailsTheCommitTheCloseAndTheDestructorSaysSo) {
  const auto gone = [](const std::string& message) {
    return message.find("no longer on disk") != std::string::npos;
  };
  {
    DataFile f("gone", {"a"});
    f.set("a", 1).commit();
    f.set("a", 2).commit();
    // On Linux a write to an open file still succeeds after its name is removed, so a successful
    // write alone would not reveal the loss.
    std::filesystem::remove_all(dataFolder());
    try {
      f.set("a", 3).commit();
      ADD_FAILURE() << "the commit into a removed file succeeded";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "DATA FILE ERROR");
      EXPECT_TRUE(gone(e.message())) << e.message();
    }
    try {
      f.close();
      ADD_FAILURE() << "the close of a removed file succeeded";
    } catch (const Exception& e) {
      EXPECT_TRUE(gone(e.message())) << e.message();
    }
    // The file counts as closed even though close threw.
    EXPECT_FALSE(f.isOpen());
  }
  // Left to the destructor, the failure goes to standard error.
  testing::internal::CaptureStderr();
  {
    DataFile f("gone", {"a"});
    f.set("a", 1).commit();
    // The destructor meets the same loss as close above, but it reports the error on standard
    // error, as an exception leaving a destructor would normally end the program.
    std::filesystem::remove_all(dataFolder());
  }
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(gone(said)) << said;
  EXPECT_NE(said.find("DATA FILE ERROR"), std::string::npos) << said;
}

TEST_F(DataFileTest, AnEmptyCellAloneIsARowNotABlankLine) {
  std::string path;
  {
    // With a single column an unquoted empty cell would be a blank line, which a CSV reader may
    // skip. It is written as two quotes instead, whether it was set to "" or not set at all.
    DataFile f("one", {"x"});
    f.set("x", "a").commit();
    f.set("x", "").commit();
    f.commit();  // not set
    f.set("x", "b").commit();
    path = f.path();
  }
  EXPECT_EQ(readFile(path), "x\r\na\r\n\"\"\r\n\"\"\r\nb\r\n");
  const Conditions c = Conditions::load(path);
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c.text(1, "x"), "");
  EXPECT_EQ(c.text(3, "x"), "b");
}

TEST_F(DataFileTest, AFailedOpeningLeavesNoFileBehind) {
  // The header fits under the size limit, the record does not.
  const int status = inChild([] {
    // The header is "a" and a line end, 3 bytes of the 64 allowed, so the CSV is begun before the
    // opening fails.
    rlimit lim{64, 64};
    if (setrlimit(RLIMIT_FSIZE, &lim) != 0) return 3;
    try {
      DataFile f("orphan", {"a"});
      return 4;
    } catch (const Exception& e) {
      return e.title() == "DATA FILE ERROR" ? 0 : 5;
    }
  });
  ASSERT_EQ(status, 0);
  // The child inherited the working folder, so its files would be in this test's data folder. The
  // CSV, the record and a temporary file must all be gone.
  for (const char* suffix : {".csv", ".json", ".tmp"})
    EXPECT_TRUE(SessionTest::filesEndingWith(dataFolder(), suffix).empty()) << suffix;
}
