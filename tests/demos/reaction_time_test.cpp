// The reaction-time example end to end on the test's own virtual X server: the test waits
// for the square on the screen, presses space at a chosen delay after it (the moment of the
// press read on the framework's clock), and compares the recorded reaction times with the
// onsets in the frame log (OCULOMATA_FRAME_LOG) and those press times.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/virtual_x.h"

namespace {

double monotonicMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Sleeps until `at` (ms on CLOCK_MONOTONIC). It never spins: a spinning test would take a
// core from the X server and the program's listener. The press's own moment is read anyway.
void sleepUntilMs(double at) {
  const double left = at - monotonicMs();
  if (left > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(left));
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The example as a process of its own, with HOME in a fresh folder and its frame log there.
class ExampleRun {
public:
  ExampleRun() {
    char pattern[] = "/tmp/oculomata-rt-XXXXXX";
    if (!mkdtemp(pattern)) return;
    home_ = pattern;
    const pid_t pid = fork();
    if (pid == 0) {
      setenv("HOME", home_.c_str(), 1);
      setenv("OCULOMATA_FRAME_LOG", frameLog().c_str(), 1);
      std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
      asan += std::string(asan.empty() ? "" : ":") + "detect_leaks=0";
      setenv("ASAN_OPTIONS", asan.c_str(), 1);
      const int fd = open((home_ + "/stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd >= 0) {
        dup2(fd, 1);
        dup2(fd, 2);
      }
      execl(REACTION_TIME, REACTION_TIME, static_cast<char*>(nullptr));
      _exit(127);
    }
    pid_ = pid;
  }
  ~ExampleRun() {
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (!home_.empty() && std::system(("rm -rf '" + home_ + "'").c_str()) != 0) {
    }
  }
  bool started() const { return pid_ > 0; }
  bool waitEnd(double seconds) {
    const double until = monotonicMs() + seconds * 1000;
    while (monotonicMs() < until) {
      int st = 0;
      if (waitpid(pid_, &st, WNOHANG) == pid_) {
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int status() const { return status_; }
  std::string output() const { return readFile(home_ + "/stdout.txt"); }
  std::string frameLog() const { return home_ + "/frames.csv"; }

private:
  pid_t pid_ = -1;
  int status_ = -1;
  std::string home_;
};

struct LogRow {
  unsigned long frame;
  int periods;
  double onset, interval;
  int failed;
};

std::vector<LogRow> readFrameLog(const std::string& path) {
  std::vector<LogRow> rows;
  std::istringstream in(readFile(path));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    LogRow r{};
    if (std::sscanf(line.c_str(), "%lu,%d,%lf,%lf,%d", &r.frame, &r.periods, &r.onset, &r.interval, &r.failed) == 5)
      rows.push_back(r);
  }
  return rows;
}

class ReactionTimeTest : public ::testing::Test {
public:
  // Real-time scheduling where the test may have it (root in CI), taken before the X server
  // and the example start so both inherit it: the comparison then measures the program, not
  // how busy the machine is. Without it the test runs as it is.
  static void SetUpTestSuite() {
    sched_param p{};
    p.sched_priority = 10;
    sched_setscheduler(0, SCHED_FIFO, &p);
  }
  void SetUp() override {
    x_ = std::make_unique<OculomataTest::VirtualX>();
    if (!x_->ok()) GTEST_SKIP() << x_->error();
    d_ = XOpenDisplay(x_->display().c_str());
    ASSERT_NE(d_, nullptr);
  }
  void TearDown() override {
    if (d_) XCloseDisplay(d_);
    x_.reset();
  }

  // Whether the screen shows white at a point inside the square (off the fixation point).
  bool squareShown() {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), 512 + 30, 384 + 30, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return (p & 0xffffff) == 0xffffff;
  }
  bool screenLit() {
    XImage* img = XGetImage(d_, DefaultRootWindow(d_), 512, 384, 1, 1, AllPlanes, ZPixmap);
    if (!img) return false;
    const unsigned long p = XGetPixel(img, 0, 0);
    XDestroyImage(img);
    return (p & 0xffffff) != 0;
  }
  bool waitFor(bool want, bool (ReactionTimeTest::*probe)(), double seconds, double& seenAt) {
    const double until = monotonicMs() + seconds * 1000;
    while (monotonicMs() < until) {
      if ((this->*probe)() == want) {
        seenAt = monotonicMs();
        return true;
      }
    }
    return false;
  }
  // Presses (and then releases) a key; returns the moment of the press on CLOCK_MONOTONIC.
  double press(KeySym sym) {
    const KeyCode k = XKeysymToKeycode(d_, sym);
    const double at = monotonicMs();
    XTestFakeKeyEvent(d_, k, True, 0);
    XSync(d_, False);
    XTestFakeKeyEvent(d_, k, False, 0);
    XSync(d_, False);
    return at;
  }

  void session(double& spread, std::string& details);

  std::unique_ptr<OculomataTest::VirtualX> x_;
  ::Display* d_ = nullptr;
};

// One session of four trials: checks what the files show and gives the spread of
// (press - onset - RT) over the trials, with a line per trial.
void ReactionTimeTest::session(double& spread, std::string& details) {
  ExampleRun run;
  ASSERT_TRUE(run.started());
  double seen = 0;
  ASSERT_TRUE(waitFor(true, &ReactionTimeTest::screenLit, 30, seen)) << "no instructions: " << run.output();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  press(XK_space);

  // Delays after the square appeared, none a whole number of frames apart.
  const double delays[] = {143.3, 188.9, 251.7, 305.2};
  std::vector<double> pressedAt;
  for (double delay : delays) {
    ASSERT_TRUE(waitFor(true, &ReactionTimeTest::squareShown, 30, seen)) << "no square: " << run.output();
    sleepUntilMs(seen + delay);
    pressedAt.push_back(press(XK_space));
    ASSERT_TRUE(waitFor(false, &ReactionTimeTest::squareShown, 30, seen)) << "the square stayed";
  }
  press(XK_Escape);
  ASSERT_TRUE(run.waitEnd(10)) << "did not end on escape";
  EXPECT_EQ(run.status(), 0) << run.output();

  // "<n> trials written to <path>".
  const std::string out = run.output();
  const std::string marker = " written to ";
  const size_t at = out.find(marker);
  ASSERT_NE(at, std::string::npos) << out;
  std::string path = out.substr(at + marker.size());
  path.erase(path.find_last_not_of("\n") + 1);
  EXPECT_NE(path.find("/Documents/Oculomata/reaction_time-"), std::string::npos) << path;
  std::istringstream csv(readFile(path));
  std::string line;
  std::getline(csv, line);
  EXPECT_EQ(line, "trial,foreperiod_ms,rt_ms,anticipation");
  struct Trial {
    int trial;
    double foreperiod, rt;
    int anticipation;
  };
  std::vector<Trial> trials;
  while (std::getline(csv, line)) {
    Trial t{};
    ASSERT_EQ(std::sscanf(line.c_str(), "%d,%lf,%lf,%d", &t.trial, &t.foreperiod, &t.rt, &t.anticipation), 4) << line;
    trials.push_back(t);
  }
  ASSERT_EQ(trials.size(), pressedAt.size()) << readFile(path);

  // The square's onsets in the frame log: the row after each held blank frame (the
  // foreperiod: a flip of many periods followed by the square's one-period flips).
  const std::vector<LogRow> rows = readFrameLog(run.frameLog());
  std::vector<size_t> squares;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i - 1].periods > 1 && rows[i].periods == 1) squares.push_back(i);
  ASSERT_GE(squares.size(), trials.size());

  // The frame log's onsets count from the canvas's opening, which the test does not see; on
  // the program's clock each press is then at (press - opening). So each trial gives
  // opening - latency = press - onset - RT, and every RT lies within 1 ms of its press's
  // delay after the onset when these agree within 1 ms. Delays that are not whole frames
  // apart make a reaction time counted in frames, or from the wrong moment, disagree.
  std::vector<double> openings;
  for (size_t j = 0; j < trials.size(); ++j) {
    const Trial& t = trials[j];
    const LogRow& square = rows[squares[j]];
    const LogRow& blank = rows[squares[j] - 1];
    EXPECT_EQ(t.trial, static_cast<int>(j) + 1);
    EXPECT_EQ(t.anticipation, 0) << "trial " << t.trial;
    EXPECT_NEAR(t.foreperiod, square.onset - blank.onset, 0.002) << "trial " << t.trial;
    // The blank stays up for all the periods it asked for, however late its own swap came.
    EXPECT_GE(t.foreperiod, blank.periods * 1000.0 / 60.0 - 0.002) << "trial " << t.trial;
    EXPECT_GE(t.foreperiod, 500.0 - 8.4);
    // A square that came late (a busy machine) is counted as missed periods on its row;
    // nothing longer goes uncounted.
    EXPECT_LE(t.foreperiod, 1500.0 + 8.4 + square.failed * 1000.0 / 60.0) << "trial " << t.trial;
    EXPECT_NEAR(t.foreperiod, (blank.periods + square.failed) * 1000.0 / 60.0, 0.01) << "trial " << t.trial;
    // The square reached the server before its onset, at most a period before.
    EXPECT_GT(t.rt, delays[j] - 1000.0 / 60.0 - 1.0) << "trial " << t.trial;
    openings.push_back(pressedAt[j] - square.onset - t.rt);
  }
  const auto [lo, hi] = std::minmax_element(openings.begin(), openings.end());
  std::ostringstream report;
  for (size_t j = 0; j < openings.size(); ++j)
    report << "trial " << j + 1 << ": rt " << trials[j].rt << " ms, press - onset - rt " << openings[j] - *lo << "\n";
  spread = *hi - *lo;
  details = report.str();
}

// The time from a press to its arrival varies with the machine's load; a session in which it
// varied by more than the tolerance is run again. A reaction time counted in frames or from
// the wrong moment is off by up to a frame in every session.
TEST_F(ReactionTimeTest, ReactionTimesMatchThePressesAfterTheOnset) {
  double spread = 0;
  std::string all;
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string details;
    session(spread, details);
    if (HasFatalFailure()) return;
    all += "session " + std::to_string(attempt + 1) + ":\n" + details;
    if (spread <= 1.0) break;
  }
  EXPECT_LE(spread, 1.0) << all;
}

}  // namespace
