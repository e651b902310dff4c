// However a session ends, its data file keeps every committed row: killed outright, the
// rows are whole and in order and the record says "running"; ended by a signal, the
// emergency chord, escape or an escaping error, the record says how, and the frame log is
// beside the rows.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "experiment/conditions.h"
#include "session_support.h"
#include "support/virtual_x.h"

using SessionTest::Probe;
using SessionTest::readFile;

namespace {
std::string stemOf(const std::string& csv) { return csv.substr(0, csv.size() - 4); }

// The row the probe commits as row i, as the file must hold it.
std::string expectedRow(int i) {
  char value[64];
  const auto r = std::to_chars(value, value + sizeof value, i / 7.0);
  return std::to_string(i) + ",\"a, \"\"quoted\"\" text " + std::to_string(i) + "\"," +
         std::string(value, r.ptr) + "," + (i % 2 == 0 ? "1" : "0") + "," + std::to_string(1000000007L * i);
}

// The rows of the file, checked whole and in order; returns how many there are. Linux may
// cut a write at a page boundary of the file when SIGKILL arrives during it, so the row
// being written when the kill came may stand there in part: only as the file's last line,
// ending at a page boundary, and as a true beginning of that row.
int checkRows(const std::string& csv) {
  const std::string text = readFile(csv);
  std::vector<std::string> lines = SessionTest::crlfLines(text);
  if (lines.empty()) {
    ADD_FAILURE() << csv << " is empty";
    return 0;
  }
  EXPECT_EQ(lines[0], "trial,label,value,flag,big");
  if (text.size() < 2 || text.compare(text.size() - 2, 2, "\r\n") != 0) {
    const std::string& cut = lines.back();
    const int next = static_cast<int>(lines.size()) - 1;
    EXPECT_EQ(text.size() % 4096, 0u) << "a partial line not at a page boundary: [" << cut << "]";
    EXPECT_EQ(expectedRow(next).compare(0, cut.size(), cut), 0) << "[" << cut << "] is not row " << next << "'s beginning";
    lines.pop_back();
  }
  for (size_t r = 1; r < lines.size(); ++r) {
    EXPECT_EQ(lines[r], expectedRow(static_cast<int>(r))) << csv;
    if (lines[r] != expectedRow(static_cast<int>(r))) return static_cast<int>(r) - 1;
  }
  return static_cast<int>(lines.size()) - 1;
}
}  // namespace

TEST(SessionEnding, KilledOutrightEveryCommittedRowIsWholeAndInOrder) {
  // Each moment: the committed row after which the kill is sent, and a further delay in
  // microseconds (so the kill also lands in the middle of the program's work).
  std::mt19937 g(2024);
  std::vector<std::pair<int, int>> moments = {{0, 0}, {1, 0}, {1, 300}, {999, 0}, {1999, 0}, {2000, 0}};
  for (int k = 0; k < 6; ++k) moments.push_back({static_cast<int>(g() % 2000), static_cast<int>(g() % 2000)});
  for (const auto& [after, delayUs] : moments) {
    SessionTest::TempFolder home;
    Probe probe(home.path(), "rows");
    const std::string first = probe.line();
    ASSERT_EQ(first.rfind("path ", 0), 0u) << first;
    const std::string csv = first.substr(5);
    int committed = 0;
    while (committed < after) {
      const std::string l = probe.line();
      ASSERT_EQ(l.rfind("row ", 0), 0u) << "after row " << committed << ": " << l;
      committed = std::stoi(l.substr(4));
    }
    if (delayUs) std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
    kill(probe.pid(), SIGKILL);
    const int st = probe.status();
    const int rows = checkRows(csv);
    EXPECT_GE(rows, committed) << "killed after row " << after;
    EXPECT_TRUE(WIFSIGNALED(st) || WIFEXITED(st)) << st;
    const auto j = nlohmann::json::parse(readFile(stemOf(csv) + ".json"));
    if (j["ending"] == "completed") {
      // It finished all 2000 rows and closed the file before the kill came.
      EXPECT_EQ(rows, 2000);
      EXPECT_EQ(j["rows"], 2000);
    } else {
      EXPECT_EQ(j["ending"], "running") << "killed after row " << after;
    }
  }
}

namespace {
// Holds keys through XTest, or taps them.
class Keys {
public:
  Keys() : d_(XOpenDisplay(nullptr)) {}
  ~Keys() {
    release();
    if (d_) XCloseDisplay(d_);
  }
  void hold(std::vector<KeySym> keys) {
    for (KeySym k : keys) codes_.push_back(XKeysymToKeycode(d_, k));
    for (KeyCode c : codes_) XTestFakeKeyEvent(d_, c, True, 0);
    XSync(d_, False);
  }
  void release() {
    if (!d_) return;
    for (auto c = codes_.rbegin(); c != codes_.rend(); ++c) XTestFakeKeyEvent(d_, *c, False, 0);
    XSync(d_, False);
    codes_.clear();
  }
  void tap(KeySym k) {
    const KeyCode c = XKeysymToKeycode(d_, k);
    XTestFakeKeyEvent(d_, c, True, 0);
    XSync(d_, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    XTestFakeKeyEvent(d_, c, False, 0);
    XSync(d_, False);
  }
  bool ok() const { return d_ != nullptr; }

private:
  ::Display* d_;
  std::vector<KeyCode> codes_;
};
}  // namespace

TEST(SessionEnding, OrderlyEndingsCloseTheFileSayingHow) {
  OculomataTest::VirtualX x;
  ASSERT_TRUE(x.ok()) << x.error();
  struct Case {
    const char* name;
    const char* mode;
    const char* ending;
    bool (*exitedAsExpected)(int status);
  } cases[] = {
      {"SIGTERM", "flip", "signal", [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM; }},
      {"chord", "flip", "escape", [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 130; }},
      {"escape", "escape", "escape", [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 0; }},
      {"exception", "throw", "error", [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 1; }},
  };
  for (const Case& c : cases) {
    SessionTest::TempFolder home;
    Probe probe(home.path(), c.mode, {"--participant", "P01", "--session", "2"});
    const std::string ready = probe.line();
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << c.name << ": " << ready;
    const std::string csv = ready.substr(6);
    EXPECT_NE(csv.find("/data/ending_P01_s2_"), std::string::npos) << csv;
    Keys keys;
    ASSERT_TRUE(keys.ok());
    const std::string name = c.name;
    if (name == "SIGTERM") kill(probe.pid(), SIGTERM);
    if (name == "chord") keys.hold({XK_Control_L, XK_Shift_L, XK_Escape});
    if (name == "escape") keys.tap(XK_Escape);
    if (name == "exception") probe.say("go\n");
    const int st = probe.status();
    keys.release();
    EXPECT_TRUE(c.exitedAsExpected(st)) << c.name << " status " << st;
    const auto j = nlohmann::json::parse(readFile(stemOf(csv) + ".json"));
    EXPECT_EQ(j["ending"], c.ending) << c.name;
    EXPECT_EQ(j["rows"], 5) << c.name;
    EXPECT_EQ(j["participant"], "P01");
    EXPECT_EQ(j["session"], 2);
    EXPECT_TRUE(j["end"].is_string()) << c.name;
    ASSERT_TRUE(j["display"].is_object()) << c.name;
    EXPECT_EQ(j["display"]["width"], 1024);
    EXPECT_EQ(j["display"]["height"], 768);
    EXPECT_TRUE(j["opened_in_frame_log_ms"].is_number());
    const Oculomata::Conditions rows = Oculomata::Conditions::load(csv);
    ASSERT_EQ(rows.size(), 5u) << c.name;
    // The frame log beside them, with the five flips the rows name among its onsets.
    const std::string framesPath = stemOf(csv) + ".frames.csv";
    EXPECT_EQ(j["files"]["frame_log"], framesPath.substr(framesPath.rfind('/') + 1)) << c.name;
    const Oculomata::Conditions frames = Oculomata::Conditions::load(framesPath);
    EXPECT_GE(frames.size(), 5u) << c.name;
    const double opened = j["opened_in_frame_log_ms"].get<double>();
    for (size_t r = 0; r < rows.size(); ++r) {
      const double onset = rows.number(r, "onset_ms") + opened;
      bool found = false;
      for (size_t f = 0; f < frames.size() && !found; ++f) found = std::fabs(frames.number(f, "onset_ms") - onset) < 0.01;
      EXPECT_TRUE(found) << c.name << ": row " << r + 1 << " onset " << onset << " is no frame's";
    }
  }
}

TEST(SessionEnding, WithoutACanvasExitAndSignalsCloseTheFileSayingHow) {
  struct Case {
    const char* mode;
    int signal;  // sent once the file is open; 0 none
    const char* ending;
    bool (*exitedAsExpected)(int status);
  } cases[] = {
      {"exit", 0, "completed", [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 0; }},
      {"exit-unwinding", 0, "error", [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 3; }},
      {"idle", SIGTERM, "signal", [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM; }},
      {"idle", SIGINT, "signal", [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGINT; }},
  };
  for (const Case& c : cases) {
    const std::string label = std::string(c.mode) + " " + std::to_string(c.signal);
    SessionTest::TempFolder home;
    Probe probe(home.path(), c.mode, {}, {"DISPLAY="});
    const std::string ready = probe.line();
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << label << ": " << ready;
    const std::string csv = ready.substr(6);
    if (c.signal) kill(probe.pid(), c.signal);
    const int st = probe.status();
    EXPECT_TRUE(c.exitedAsExpected(st)) << label << " status " << st;
    const auto j = nlohmann::json::parse(readFile(stemOf(csv) + ".json"));
    EXPECT_EQ(j["ending"], c.ending) << label;
    EXPECT_EQ(j["rows"], 3) << label;
    EXPECT_TRUE(j["end"].is_string()) << label;
    EXPECT_EQ(Oculomata::Conditions::load(csv).size(), 3u) << label;
  }
}

// Every ending does the same work in the same order: the data (here after the data file has
// closed, saying how the program ended), then the device state, then its message, then the
// exit. The probe's markers are registered around the framework's own work.
TEST(SessionEnding, EveryEndingDoesItsWorkInOneOrder) {
  struct Case {
    const char* name;
    const char* mode;
    const char* how;      // what the work is told
    const char* message;  // the line after the work; nullptr for none
    bool (*exitedAsExpected)(int status);
  } cases[] = {
      {"SIGTERM", "flip", "signal", nullptr, [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGTERM; }},
      {"SIGINT", "flip", "signal", nullptr, [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGINT; }},
      {"SIGHUP", "flip", "signal", nullptr, [](int st) { return WIFSIGNALED(st) && WTERMSIG(st) == SIGHUP; }},
      {"chord", "flip", "escape", "Ended by the emergency key chord.",
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 130; }},
      {"lost server", "flip", "error", "Lost the connection to the X display",
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 1; }},
      {"uncaught error", "throw", "error", "Oculomata::DataFile [PROBE ERROR] thrown on purpose",
       [](int st) { return WIFEXITED(st) && WEXITSTATUS(st) == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    // Each case on a server of its own, which the lost-server case stops.
    std::string display, error;
    const pid_t server = OculomataTest::startXServer({"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp"},
                                                     false, 20000, display, error);
    ASSERT_GT(server, 0) << error;
    SessionTest::TempFolder home;
    Probe probe(home.path(), c.mode, {"--participant", "P01"}, {"DISPLAY=" + display, "OCULOMATA_PROBE_ORDER=1"});
    const std::string ready = probe.line();
    ASSERT_EQ(ready.rfind("ready ", 0), 0u) << ready;
    std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", display.c_str(), 1);
    auto keys = std::make_unique<Keys>();  // closed before its server stops
    setenv("DISPLAY", previous.c_str(), 1);
    ASSERT_TRUE(keys->ok());
    bool stopped = false;
    if (name == "SIGTERM") kill(probe.pid(), SIGTERM);
    if (name == "SIGINT") kill(probe.pid(), SIGINT);
    if (name == "SIGHUP") kill(probe.pid(), SIGHUP);
    if (name == "chord") keys->hold({XK_Control_L, XK_Shift_L, XK_Escape});
    if (name == "uncaught error") probe.say("go\n");
    if (name == "lost server") {
      keys.reset();
      OculomataTest::stopXServer(server);
      stopped = true;
    }
    std::vector<std::string> lines;
    for (std::string l = probe.line(); !l.empty(); l = probe.line()) lines.push_back(l);
    const int st = probe.status();
    keys.reset();
    if (!stopped) OculomataTest::stopXServer(server);
    EXPECT_TRUE(c.exitedAsExpected(st)) << OculomataTest::describeStatus(st);
    std::vector<std::string> expected{std::string("data ") + c.how + " closed", "device"};
    ASSERT_GE(lines.size(), expected.size()) << (lines.empty() ? "" : lines.back());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2), expected);
    if (c.message) {
      ASSERT_EQ(lines.size(), 3u);
      EXPECT_EQ(lines[2].rfind(c.message, 0), 0u) << lines[2];
    } else {
      EXPECT_EQ(lines.size(), 2u) << lines.back();
    }
  }
}
