// The command line every program shares: --participant, --session, their environment
// fallbacks, --help, --version, and the refusals that end a program before anything opens.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "app/arguments.h"
#include "app/build_info.h"
#include "core/exception.h"
#include "experiment/data_file.h"
#include "session_support.h"

using Oculomata::CommandLine::Reading;
using Oculomata::CommandLine::read;

TEST(Arguments, ReadsParticipantsSessionsAndRefusesBadOnes) {
  struct Case {
    std::vector<std::string> args;
    // A null pointer stands for an unset variable. An empty string is a value that was set, and it
    // is refused rather than replaced by the default.
    const char* participantVariable;
    const char* sessionVariable;
    Reading::Action action;
    // An empty string in a RUN case means that the ID expected is the last argument, which lets
    // the 64-character ID be built at run time. In the other cases this field and the session are
    // fillers.
    const char* participant;
    int session;
  } cases[] = {
      {{"p"}, nullptr, nullptr, Reading::RUN, "anonymous", 1},
      {{"p", "--participant", "S-01_b", "--session", "3"}, nullptr, nullptr, Reading::RUN, "S-01_b", 3},
      {{"p", "--participant=P7", "--session=12"}, nullptr, nullptr, Reading::RUN, "P7", 12},
      {{"p"}, "env_id", "4", Reading::RUN, "env_id", 4},
      {{"p", "--participant", "arg"}, "env_id", "4", Reading::RUN, "arg", 4},
      {{"p", "--participant", std::string(64, 'x')}, nullptr, nullptr, Reading::RUN, "", 1},
      {{"p", "--session", "999999"}, nullptr, nullptr, Reading::RUN, "anonymous", 999999},
      // Not IDs: a path, "..", a space, empty, too long, not ASCII.
      {{"p", "--participant", "a/b"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant", ".."}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant", "a b"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant", ""}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant="}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant", std::string(65, 'x')}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--participant", "J\xc3\xbcrgen"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p"}, "../x", nullptr, Reading::BAD_VALUE, "", 1},
      {{"p"}, "", nullptr, Reading::BAD_VALUE, "", 1},
      // Not sessions.
      {{"p", "--session", "0"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--session", "-1"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--session", "2x"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p", "--session", "1000000"}, nullptr, nullptr, Reading::BAD_VALUE, "", 1},
      {{"p"}, nullptr, "", Reading::BAD_VALUE, "", 1},
      // Usage errors.
      {{"p", "--participant"}, nullptr, nullptr, Reading::BAD_USAGE, "", 1},
      {{"p", "--frobnicate"}, nullptr, nullptr, Reading::BAD_USAGE, "", 1},
      {{"p", "stray"}, nullptr, nullptr, Reading::BAD_USAGE, "", 1},
      {{"p", "--help=yes"}, nullptr, nullptr, Reading::BAD_USAGE, "", 1},
      // --help and --version win over what follows them.
      {{"p", "--help", "--frobnicate"}, nullptr, nullptr, Reading::HELP, "", 1},
      {{"p", "--version"}, "../x", nullptr, Reading::VERSION, "", 1},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const auto& a : c.args) label += "[" + a + "]";
    // The variables' values are passed in as arguments, so the cases neither change the
    // environment of the test process nor depend on it.
    const Reading r = read(c.args, c.participantVariable, c.sessionVariable);
    EXPECT_EQ(r.action, c.action) << label << " " << r.text;
    // A reading that does not lead to a run is checked for its action alone.
    if (c.action != Reading::RUN) continue;
    EXPECT_EQ(r.participant, *c.participant ? c.participant : c.args.back()) << label;
    EXPECT_EQ(r.session, c.session) << label;
  }
}

TEST(Arguments, IdsAreLettersDigitsDashesAndUnderscores) {
  for (const char* good : {"a", "Z9", "s-1_x", "0"}) EXPECT_TRUE(Oculomata::isValidId(good)) << good;
  // "a\\b" holds one backslash. "-\n" starts with an allowed character, so a check that looked at
  // the first character alone, or let a final newline pass, would fail here.
  for (const char* bad : {"", ".", "a.b", "a\\b", "a:b", "-\n", "a\tb"}) EXPECT_FALSE(Oculomata::isValidId(bad)) << bad;
}

// Run as a program: what each ends with, and on which stream.
TEST(Arguments, ProgramsExplainThemselvesAndRefuseWhatTheyDoNotKnow) {
  SessionTest::TempFolder home;
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    // 2 is for a usage error, here an unknown option. 1 is for a value that was refused, whether
    // it came from an option or from the environment.
    int status;
    std::vector<std::string> inOutput;  // on standard output
  } cases[] = {
      {{"--help"}, {}, 0, {"Usage: session_probe [--participant ID] [--session N]", "Shows a grey screen",
                           "Escape  ends the run", "Rows    the rows to write", "--version", "OCULOMATA_PARTICIPANT"}},
      {{"--version"}, {}, 0, {std::string("session_probe (Oculomata) ") + Oculomata::version(), "commit "}},
      {{"--participant", "x", "--session", "2"}, {}, 0, {"participant x session 2"}},
      {{}, {"OCULOMATA_PARTICIPANT=fromenv", "OCULOMATA_SESSION=5"}, 0, {"participant fromenv session 5"}},
      {{"--frobnicate"}, {}, 2, {}},
      {{"--participant", "../../etc"}, {}, 1, {}},
      {{}, {"OCULOMATA_PARTICIPANT=a b"}, 1, {}},
      {{"--session", "zero"}, {}, 1, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> env = c.env;
    // An empty DISPLAY names no X server, so the probe has to reach these endings without a
    // screen.
    env.push_back("DISPLAY=");
    // In its "args" mode the probe would print what it read and end with 0 had it run.
    SessionTest::Probe probe(home.path(), "args", c.args, env);
    const std::string out = probe.rest();
    const int st = probe.status();
    std::string label;
    for (const auto& a : c.args) label += "[" + a + "]";
    // WEXITSTATUS has a meaning only for a process that exited by itself, so a probe killed by a
    // signal stops the test here.
    ASSERT_TRUE(WIFEXITED(st)) << label;
    EXPECT_EQ(WEXITSTATUS(st), c.status) << label << "\n" << out;
    // Each text may stand anywhere in the output; their order and what lies between them are not
    // checked.
    for (const std::string& s : c.inOutput) EXPECT_NE(out.find(s), std::string::npos) << label << " lacks " << s << "\n" << out;
    if (c.status != 0) {
      EXPECT_EQ(out, "") << label;  // errors go to standard error alone
    }
  }
}

// Holds one wording of the rule in three places: the refusal of a bad ID, the help text and the
// exception for a data file's name. A change of wording in one of them fails the test until the
// others and this string follow.
TEST(Arguments, TheIdRuleSaysTheLettersAreAscii) {
  const char* rule = "1 to 64 ASCII letters, digits, '-' and '_'";
  // The bytes c3 bc are the UTF-8 form of a u with an umlaut, which is a letter but not an ASCII
  // one.
  const Reading bad = read({"p", "--participant", "J\xc3\xbcrgen"}, nullptr, nullptr);
  EXPECT_NE(bad.text.find(rule), std::string::npos) << bad.text;
  const Reading help = read({"p", "--help"}, nullptr, nullptr);
  // The rule has to follow the option's description directly, down to the two spaces that separate
  // the columns of the help.
  EXPECT_NE(help.text.find("--participant ID  the participant: " + std::string(rule)), std::string::npos) << help.text;
  try {
    // The column is valid, so the name is the one thing here that can be refused.
    Oculomata::DataFile f("J\xc3\xbcrgen", {"a"});
    ADD_FAILURE() << "a name with a non-ASCII letter was taken";
  } catch (const Oculomata::Exception& e) {
    EXPECT_NE(e.message().find(rule), std::string::npos) << e.message();
  }
}
