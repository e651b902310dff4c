// A program's own options and participant fields: what the command line gives them, what it
// refuses and with which status, what --help lists, and what the record keeps.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/exception.h"
#include "process/arguments.h"
#include "process/options.h"
#include "session_support.h"

using Oculomata::CommandLine::Reading;
using Oculomata::CommandLine::read;
using SessionTest::Probe;
using SessionTest::readFile;

namespace {
// This test program's own declarations, in this order.
const Oculomata::Option count("count", 3, "trials per block", 1, 10);
// Constructing an option is enough to declare it: read is handed no list below, yet knows these.
// The order of construction is the order of the values in a Reading, options first and then
// fields.
const Oculomata::Option ratio("ratio", 0.5, "the share of catch trials", 0.0, 1.0);
const Oculomata::Option title("title", "untitled", "the run's title");
const Oculomata::Option verbose("verbose", false, "says more");
const Oculomata::Option colour("colour", "red", {"red", "green", "blue"}, "the ink");
// A field has bounds but no default: until it is given it counts as missing.
const Oculomata::ParticipantField age("age", 18, 99, "age in years");
const Oculomata::ParticipantField notes("notes", "anything else");
}  // namespace

TEST(Options, TheCommandLineSetsDeclaredOptionsAndRefusesTheRest) {
  // Each case: the arguments, the action, and for RUN the values in declaration order.
  struct Case {
    std::vector<std::string> args;
    Reading::Action action;
    // Seven strings, in a normal form rather than as typed: "+10" becomes "10", "1e-1" becomes
    // "0.1" and "off" becomes "false". An option given twice keeps its last value. For actions
    // other than RUN the list is not compared.
    std::vector<std::string> values;
  } cases[] = {
      {{"p"}, Reading::RUN, {"3", "0.5", "untitled", "false", "red", "", ""}},
      {{"p", "--count", "7", "--ratio=0.25", "--title", "a, b", "--colour=blue"}, Reading::RUN,
       {"7", "0.25", "a, b", "false", "blue", "", ""}},
      {{"p", "--count=+10", "--ratio", "1e-1", "--title="}, Reading::RUN, {"10", "0.1", "", "false", "red", "", ""}},
      {{"p", "--count", "2", "--count", "4"}, Reading::RUN, {"4", "0.5", "untitled", "false", "red", "", ""}},
      // A bool alone is true; it takes the next argument only when that is one of its words.
      {{"p", "--verbose"}, Reading::RUN, {"3", "0.5", "untitled", "true", "red", "", ""}},
      {{"p", "--verbose", "no", "--count", "1"}, Reading::RUN, {"1", "0.5", "untitled", "false", "red", "", ""}},
      {{"p", "--verbose=off"}, Reading::RUN, {"3", "0.5", "untitled", "false", "red", "", ""}},
      {{"p", "--verbose", "--count", "2"}, Reading::RUN, {"2", "0.5", "untitled", "true", "red", "", ""}},
      {{"p", "--age", "30", "--notes", "left-eye dominant"}, Reading::RUN,
       {"3", "0.5", "untitled", "false", "red", "30", "left-eye dominant"}},
      // Bad values: status 2, one line.
      {{"p", "--count", "0"}, Reading::BAD_OPTION, {}},
      {{"p", "--count", "11"}, Reading::BAD_OPTION, {}},
      {{"p", "--count", "3.5"}, Reading::BAD_OPTION, {}},
      {{"p", "--count", "x"}, Reading::BAD_OPTION, {}},
      {{"p", "--count="}, Reading::BAD_OPTION, {}},
      {{"p", "--count", "99999999999"}, Reading::BAD_OPTION, {}},
      {{"p", "--ratio", "nan"}, Reading::BAD_OPTION, {}},
      {{"p", "--ratio", "inf"}, Reading::BAD_OPTION, {}},
      {{"p", "--ratio", "1.5"}, Reading::BAD_OPTION, {}},
      {{"p", "--ratio", "0,5"}, Reading::BAD_OPTION, {}},
      {{"p", "--title", "tab\there"}, Reading::BAD_OPTION, {}},
      {{"p", "--verbose=maybe"}, Reading::BAD_OPTION, {}},
      {{"p", "--colour", "purple"}, Reading::BAD_OPTION, {}},
      {{"p", "--colour", "Red"}, Reading::BAD_OPTION, {}},
      {{"p", "--age", "17"}, Reading::BAD_OPTION, {}},
      {{"p", "--notes="}, Reading::BAD_OPTION, {}},
      // Undeclared or malformed: usage, status 2.
      {{"p", "--colours", "red"}, Reading::BAD_USAGE, {}},
      {{"p", "-count", "3"}, Reading::BAD_USAGE, {}},
      {{"p", "--count"}, Reading::BAD_USAGE, {}},
      {{"p", "--verbose", "stray"}, Reading::BAD_USAGE, {}},
      // --help wins over a bad value before it.
      {{"p", "--count", "0", "--help"}, Reading::HELP, {}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += "[" + a + "]";
    // read hands the values back in the Reading and leaves the declared objects alone: a later
    // test in this process still expects count to be 3 and age not given.
    const Reading r = read(c.args, nullptr, nullptr);
    EXPECT_EQ(r.action, c.action) << label << " " << r.text;
    if (r.action == Reading::BAD_OPTION) {
      EXPECT_EQ(r.text.find('\n'), std::string::npos) << label << " " << r.text;
    }
    if (c.action == Reading::RUN) {
      EXPECT_EQ(r.values, c.values) << label;
    }
  }
}

TEST(Options, ARefusalSaysWhatTheOptionTakes) {
  // The whole text is compared. It opens with args[0], and what it says is allowed comes from the
  // declaration: 1 to 10 for count, the list of words for colour.
  const struct {
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {{"p", "--count", "0"}, "p: --count takes a whole number from 1 to 10, not \"0\""},
      {{"p", "--ratio", "2"}, "p: --ratio takes a number from 0 to 1, not \"2\""},
      {{"p", "--colour", "purple"}, "p: --colour takes one of red, green, blue, not \"purple\""},
      {{"p", "--verbose=maybe"}, "p: --verbose takes true or false (yes/no, on/off, 1/0), not \"maybe\""},
      {{"p", "--age", "17"}, "p: --age takes a whole number from 18 to 99, not \"17\""},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.args, nullptr, nullptr).text, c.text);
}

TEST(Options, HelpListsOptionsWithTheirDefaultsAndTheParticipantFields) {
  const std::string help = read({"p", "--help"}, nullptr, nullptr).text;
  // Each piece is looked for on its own, so the order of the pieces is not checked. The newline
  // straight after "from 18 to 99" matters: it shows that a participant field, unlike an option,
  // has no default listed.
  for (const char* s : {"[--version] [OPTIONS]", "Options of this program:\n  --count N", "trials per block; from 1 to 10 (default 3)",
                        "--ratio X", "(default 0.5)", "--title TEXT", "(default untitled)", "--verbose [true|false]",
                        "(default false)", "--colour red|green|blue", "About the participant:\n  --age N", "age in years; from 18 to 99\n",
                        "--notes TEXT"})
    EXPECT_NE(help.find(s), std::string::npos) << "lacks " << s << "\n" << help;
}

TEST(Options, MissingParticipantFieldsAreTheOnesNotGiven) {
  // The names come in declaration order. Setting age below changes the field for the rest of the
  // process, so this check has to come first.
  EXPECT_EQ(Oculomata::missingParticipantFields(), (std::vector<std::string>{"age", "notes"}));
  std::string reason;
  // A refused value returns false and puts the reason in the string; an undeclared name such as
  // "height" is refused with false as well.
  EXPECT_FALSE(Oculomata::setParticipantField("age", "seventeen", reason));
  EXPECT_NE(reason.find("a whole number from 18 to 99"), std::string::npos) << reason;
  EXPECT_FALSE(Oculomata::setParticipantField("height", "180", reason));
  EXPECT_TRUE(Oculomata::setParticipantField("age", "42", reason)) << reason;
  EXPECT_EQ(age.asInt(), 42);
  EXPECT_EQ(Oculomata::missingParticipantFields(), (std::vector<std::string>{"notes"}));
  EXPECT_EQ(count.asInt(), 3);
  EXPECT_EQ(ratio.asDouble(), 0.5);
  EXPECT_FALSE(verbose.asBool());
  EXPECT_EQ(colour.text(), "red");
  EXPECT_THROW(title.asInt(), Oculomata::Exception);
  EXPECT_THROW(notes.asInt(), Oculomata::Exception);
}

// Run as a program: statuses, streams, and the values it sees.
TEST(Options, ProgramsTakeTheirOptionsBeforeAnythingOpens) {
  SessionTest::TempFolder home;
  struct Case {
    std::vector<std::string> args;
    int status;
    // The line ends with the participant fields not given, joined by commas. A run that lacks them
    // still has status 0; with both given, as in the third case, the list is empty and the line
    // ends in a space.
    std::string output;  // its first line, or "" for none
  } cases[] = {
      {{}, 0, "blocks 2 speed 0.5 label none fast 0 hand right missing age,handedness"},
      {{"--blocks=3", "--speed", "1.5", "--label", "x y", "--fast", "--response-hand", "left", "--age", "30"}, 0,
       "blocks 3 speed 1.5 label x y fast 1 hand left missing handedness"},
      {{"--handedness=both", "--age=99"}, 0, "blocks 2 speed 0.5 label none fast 0 hand right missing "},
      {{"--blocks", "0"}, 2, ""},
      {{"--speed", "fast"}, 2, ""},
      {{"--response-hand", "both"}, 2, ""},
      {{"--handedness", "ambidextrous"}, 2, ""},
      {{"--trials", "3"}, 2, ""},
      {{"--help"}, 0, "Usage: session_probe [--participant ID] [--session N] [--help] [--version] [OPTIONS]"},
  };
  for (const Case& c : cases) {
    SessionTest::Probe probe(home.path(), "options", c.args, {"DISPLAY="});
    const std::string out = probe.rest();
    const int st = probe.status();
    std::string label;
    for (const auto& a : c.args) label += "[" + a + "]";
    // WEXITSTATUS means something only after a normal exit, so a run ended by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(st)) << label;
    EXPECT_EQ(WEXITSTATUS(st), c.status) << label << "\n" << out;
    // Without a newline find gives npos and substr takes the whole text, so a refused run passes
    // when rest() returned nothing.
    EXPECT_EQ(out.substr(0, out.find('\n')), c.output) << label;
  }
  SessionTest::Probe help(home.path(), "options", {"--help"}, {"DISPLAY="});
  const std::string text = help.rest();
  for (const char* s : {"--blocks N", "main blocks of trials; from 1 to 10 (default 2)", "--response-hand left|right",
                        "--age N", "--handedness left|right|both"})
    EXPECT_NE(text.find(s), std::string::npos) << "lacks " << s << "\n" << text;
  help.status();
}

TEST(Options, TheRecordKeepsTheValuesAndMetaSurvivesAKill) {
  SessionTest::TempFolder home;
  Probe probe(home.path(), "meta", {"--blocks", "4", "--speed=2.5", "--fast", "--age", "30"}, {"DISPLAY="});
  const std::string ready = probe.line();
  // The path starts after the 6 characters of "ready ", so the prefix is checked before substr(6)
  // cuts it off.
  ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
  // SIGKILL cannot be caught, so the probe gets no chance to close its file or finish its record:
  // the values checked below had to reach the disk while it ran.
  kill(probe.pid(), SIGKILL);
  const int st = probe.status();
  EXPECT_TRUE(WIFSIGNALED(st)) << st;
  const auto j = nlohmann::json::parse(readFile(ready.substr(6)));
  EXPECT_EQ(j["ending"], "running");
  const auto& m = j["meta"];
  EXPECT_EQ(m["note"], "kept");
  EXPECT_EQ(m["count"], 3);
  EXPECT_EQ(m["ratio"], 0.25);
  EXPECT_EQ(m["ok"], true);
  EXPECT_EQ(j["seeds"], nlohmann::json::array({99}));
  // Options that were not given are kept too, with their defaults (label and response-hand), and
  // the values keep their types: 4 and 2.5 are numbers and fast is a bool, not text.
  EXPECT_EQ(m["options"], (nlohmann::json{{"blocks", 4}, {"speed", 2.5}, {"label", "none"}, {"fast", true},
                                          {"response-hand", "right"}}));
  // A field not given is kept as null rather than left out, so a reader of the record can tell
  // that it was declared but not answered.
  EXPECT_EQ(j["participant_fields"], (nlohmann::json{{"age", 30}, {"handedness", nullptr}}));
}

TEST(Options, AnAbortDeepInsideAProgramEndsItQuietlyAsEscape) {
  SessionTest::TempFolder home;
  Probe probe(home.path(), "abort", {}, {"DISPLAY="});
  EXPECT_EQ(probe.rest(), "");  // no error, and abort() did not come back
  const int st = probe.status();
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  // The probe prints nothing in this mode, so its record is found by looking in the user area
  // under the home it was given; exactly one is expected, which makes json[0] the right one.
  const auto json = SessionTest::filesEndingWith(home.path() + "/Documents/Oculomata/data", ".json");
  ASSERT_EQ(json.size(), 1u);
  const auto j = nlohmann::json::parse(readFile(json[0]));
  EXPECT_EQ(j["ending"], "escape");
  EXPECT_EQ(j["rows"], 2);
  EXPECT_EQ(j["meta"]["trials.seed"], 5);
}

TEST(Options, ARelativeConditionsFileIsFoundWhereTheProgramStarted) {
  // The probe starts in the test's working folder and moves into its user area.
  SessionTest::TempFolder home;
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  // The process id keeps the files of two test runs in one folder apart.
  const std::string name = "oculomata_probe_conditions_" + std::to_string(getpid()) + ".csv";
  { std::ofstream(std::string(buf) + "/" + name, std::ios::binary) << "x\n1\n2\n3\n"; }
  // The probe gets the bare name, not the path. It has moved to its user area when it loads the
  // file, so it finds the three rows through the folder it started in.
  Probe probe(home.path(), "conditions", {}, {"DISPLAY=", "OCULOMATA_PROBE_FILE=" + name});
  EXPECT_EQ(probe.line(), "conditions 3");
  const int st = probe.status();
  EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0) << st;
  // Removed after status() has given the probe's end, when the file is no longer needed.
  std::remove((std::string(buf) + "/" + name).c_str());
}
