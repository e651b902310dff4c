// How a program with an open canvas ends: however it dies, the display gets its mode back
// (from the program's own tear-down or from its mode guardian), no guardian outlives its
// program, the emergency key chord ends a program stuck in a loop, and a lost X server ends
// the program with a clear line. Each case runs the guardian probe as a program of its own.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/virtual_x.h"
#include "xorg_dummy.h"

namespace {

const char* const kProbe = GUARDIAN_PROBE;
const char* const kGuardianMarker = "--oculomata-mode-guardian";

// Polls until done() holds or the (generous) limit passes; the result is done()'s last word.
bool waitFor(const std::function<bool()>& done, int limitMs = 20000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The probe, started with every signal at its default disposition and an empty signal mask
// (a background job of a non-interactive shell would ignore SIGINT), with pipes on its
// standard input and output; in a process group of its own when ownGroup is set, with the
// signal ignored ignored (as a background job's SIGINT is).
class Probe {
public:
  Probe(const char* open, const char* then, bool ownGroup = false, int ignored = 0, const char* option = nullptr) {
    int out[2], in[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(in, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      for (int sig = 1; sig < NSIG; ++sig) signal(sig, sig == ignored ? SIG_IGN : SIG_DFL);
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      if (ownGroup) setpgid(0, 0);
      dup2(in[0], 0);
      dup2(out[1], 1);
      execl(kProbe, kProbe, open, then, option, static_cast<char*>(nullptr));
      _exit(127);
    }
    close(out[1]);
    close(in[0]);
    out_ = out[0];
    in_ = in[1];
  }
  ~Probe() {
    if (pid_ > 0 && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
    if (in_ >= 0) close(in_);
  }
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;

  pid_t pid() const { return pid_; }
  // The next line of its output, without the line end; empty at its end or after the limit.
  std::string line(int limitMs = 60000) {
    std::string text;
    char c;
    pollfd p{out_, POLLIN, 0};
    while (poll(&p, 1, limitMs) > 0 && read(out_, &c, 1) == 1 && c != '\n') text += c;
    return text;
  }
  void say(const char* text) {
    signal(SIGPIPE, SIG_IGN);  // the probe may be gone already
    ssize_t n = write(in_, text, std::strlen(text));
    (void)n;
  }
  void endInput() {
    close(in_);
    in_ = -1;
  }
  // Waits for the end (bounded; a probe still running after the limit is killed) and gives
  // the status as waitpid reports it.
  int status(int limitMs = 60000) {
    int st = 0;
    if (!waitFor([&] { return waitpid(pid_, &st, WNOHANG) == pid_; }, limitMs)) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &st, 0);
    }
    reaped_ = true;
    return st;
  }

private:
  pid_t pid_ = -1;
  int out_ = -1, in_ = -1;
  bool reaped_ = false;
};

// The guardians kept for the program with process id program (found by their command line).
std::vector<pid_t> guardiansOf(pid_t program) {
  std::vector<pid_t> found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* e = readdir(proc)) {
    if (e->d_name[0] < '0' || e->d_name[0] > '9') continue;
    // Read with read(): a process may end while it is read, and that is no error here.
    const int fd = ::open((std::string("/proc/") + e->d_name + "/cmdline").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    std::string all;
    char chunk[512];
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;) all.append(chunk, static_cast<size_t>(n));
    close(fd);
    std::vector<std::string> args;
    std::stringstream split(all);
    for (std::string a; std::getline(split, a, '\0');) args.push_back(a);
    if (args.size() > 2 && args[1] == kGuardianMarker && args[2] == std::to_string(program))
      found.push_back(static_cast<pid_t>(std::stol(e->d_name)));
  }
  closedir(proc);
  return found;
}

// Sets the screen to width x height at rate as any other client would; false when refused.
bool setMode(int width, int height, short rate) {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return false;
  bool ok = false;
  if (XRRScreenConfiguration* config = XRRGetScreenInfo(d, DefaultRootWindow(d))) {
    int count = 0;
    XRRScreenSize* sizes = XRRConfigSizes(config, &count);
    Rotation rotation;
    XRRConfigCurrentConfiguration(config, &rotation);
    Time configTime;
    XRRConfigTimes(config, &configTime);
    for (int i = 0; i < count && !ok; ++i)
      if (sizes[i].width == width && sizes[i].height == height)
        ok = XRRSetScreenConfigAndRate(d, config, DefaultRootWindow(d), i, rotation, rate, configTime) ==
             RRSetConfigSuccess;
    XRRFreeScreenConfigInfo(config);
  }
  XCloseDisplay(d);
  return ok;
}

// How many pipes the process pid holds open.
int pipesHeldBy(pid_t pid) {
  int pipes = 0;
  const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(dir.c_str());
  if (!fds) return -1;
  while (dirent* e = readdir(fds)) {
    char target[256] = {0};
    if (readlink((dir + "/" + e->d_name).c_str(), target, sizeof target - 1) > 0 &&
        std::strncmp(target, "pipe:", 5) == 0)
      ++pipes;
  }
  closedir(fds);
  return pipes;
}

std::string describe(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return std::string("signal ") + strsignal(WTERMSIG(status));
  return "status " + std::to_string(status);
}

// Holds the given keys down (in order) through XTest until release() or the end.
class Keys {
public:
  explicit Keys(std::vector<KeySym> keys) : d_(XOpenDisplay(nullptr)) {
    if (!d_) return;
    for (KeySym k : keys) codes_.push_back(XKeysymToKeycode(d_, k));
    for (KeyCode c : codes_) XTestFakeKeyEvent(d_, c, True, 0);
    XSync(d_, False);
  }
  ~Keys() {
    release();
    if (d_) XCloseDisplay(d_);
  }
  void release() {
    if (!d_) return;
    for (auto c = codes_.rbegin(); c != codes_.rend(); ++c) XTestFakeKeyEvent(d_, *c, False, 0);
    XSync(d_, False);
    codes_.clear();
  }
  void tap(KeySym k) {
    KeyCode c = XKeysymToKeycode(d_, k);
    XTestFakeKeyEvent(d_, c, True, 0);
    XTestFakeKeyEvent(d_, c, False, 0);
    XSync(d_, False);
  }
  bool ok() const { return d_ != nullptr; }

private:
  ::Display* d_;
  std::vector<KeyCode> codes_;
};

class GuardianTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { server = std::make_unique<CanvasTest::XorgDummy>(); }
  static void TearDownTestSuite() { server.reset(); }
  void SetUp() override {
    if (!server->ok()) GTEST_SKIP() << "not tested without a server that switches modes: " << server->error();
    ASSERT_TRUE(modeIs(1024, 768, 60)) << "the server does not start in 1024x768 at 60 Hz";
  }

  static bool modeIs(int width, int height, int rate) {
    int w = 0, h = 0, r = 0;
    return CanvasTest::currentMode(w, h, r) && w == width && h == height && r == rate;
  }
  static bool originalMode() { return modeIs(1024, 768, 60); }

  // Starts the probe and reads its first line; the canvas is then open.
  static void open(Probe& probe, const char* expectedSize) {
    ASSERT_GT(probe.pid(), 0);
    EXPECT_EQ(probe.line(), "open " + std::to_string(probe.pid()) + " " + expectedSize);
  }

  static std::unique_ptr<CanvasTest::XorgDummy> server;
};
std::unique_ptr<CanvasTest::XorgDummy> GuardianTest::server;

TEST_F(GuardianTest, EveryKindOfDeathGivesTheOriginalModeBack) {
  struct Case {
    const char* then;  // what the probe does after opening
    int signal;        // sent by the test; 0 when the probe ends itself (after a line on stdin)
    int endSignal;     // the signal it should die of; 0 for an exit
    int exitStatus;
  } cases[] = {
      {"flip", SIGTERM, SIGTERM, 0}, {"flip", SIGHUP, SIGHUP, 0},   {"flip", SIGINT, SIGINT, 0},
      {"flip", SIGQUIT, SIGQUIT, 0}, {"flip", SIGKILL, SIGKILL, 0}, {"stuck", SIGTERM, SIGTERM, 0},
      {"stuck", SIGINT, SIGINT, 0},  {"stuck", SIGKILL, SIGKILL, 0}, {"segv", 0, SIGSEGV, 0},
      {"abort", 0, SIGABRT, 0},      {"exit", 0, 0, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.then) + (c.signal ? std::string(" and ") + strsignal(c.signal) : ""));
    Probe probe("switch", c.then);
    open(probe, "800x600");
    EXPECT_TRUE(modeIs(800, 600, 60));
    EXPECT_EQ(guardiansOf(probe.pid()).size(), 1u);
    if (c.signal)
      kill(probe.pid(), c.signal);
    else
      probe.say("go\n");
    const int status = probe.status();
    if (std::strcmp(c.then, "segv") == 0) {
      // A sanitizer build reports the fault and exits instead of dying of it.
      EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)) << describe(status);
    } else if (c.endSignal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endSignal) << describe(status);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == c.exitStatus) << describe(status);
    }
    const auto died = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitFor(originalMode));
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - died).count();
    RecordProperty(std::string("restored_ms_") + c.then + "_" + std::to_string(c.signal), std::to_string(ms));
    EXPECT_TRUE(waitFor([&] { return guardiansOf(probe.pid()).empty(); }));
  }
}

// A Ctrl-C or a kill -9 of the program's job reaches the whole process group; the guardian
// lives in a session of its own and does its work all the same. It holds none of the pipes
// its program was started with (the test would wait on them).
TEST_F(GuardianTest, SignalsToTheProgramsGroupLeaveTheGuardianAtWork) {
  struct Case {
    const char* then;
    int signal;
  } cases[] = {{"stuck", SIGINT}, {"flip", SIGKILL}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.then) + " and " + strsignal(c.signal));
    Probe probe("switch", c.then, true);
    open(probe, "800x600");
    const std::vector<pid_t> guardians = guardiansOf(probe.pid());
    ASSERT_EQ(guardians.size(), 1u);
    EXPECT_EQ(pipesHeldBy(guardians[0]), 0);
    EXPECT_NE(getsid(guardians[0]), getsid(probe.pid()));
    ASSERT_EQ(kill(-probe.pid(), c.signal), 0);
    const int status = probe.status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << describe(status);
    EXPECT_TRUE(waitFor(originalMode));
    EXPECT_TRUE(waitFor([&] { return guardiansOf(probe.pid()).empty(); }));
  }
}

TEST_F(GuardianTest, AProgramRunAfterAKilledOneOpensNormally) {
  {
    Probe killed("switch", "flip");
    open(killed, "800x600");
    kill(killed.pid(), SIGKILL);
    killed.status();
  }
  // Straight away: the guardian may still be at work, and the new program waits for nothing.
  Probe next("switch", "close");
  open(next, "800x600");
  next.say("close\n");
  EXPECT_EQ(next.line(), "closed");
  EXPECT_TRUE(originalMode());
  next.endInput();
  const int status = next.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_TRUE(originalMode());
}

// After a normal close the guardian is gone, so a mode set afterwards by someone else stays.
TEST_F(GuardianTest, ANormalCloseStandsTheGuardianDown) {
  Probe probe("switch", "close");
  open(probe, "800x600");
  EXPECT_EQ(guardiansOf(probe.pid()).size(), 1u);
  probe.say("close\n");
  EXPECT_EQ(probe.line(), "closed");
  EXPECT_TRUE(originalMode());
  EXPECT_TRUE(waitFor([&] { return guardiansOf(probe.pid()).empty(); }));
  ASSERT_TRUE(setMode(800, 600, 60));
  probe.endInput();
  const int status = probe.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_TRUE(modeIs(800, 600, 60));
  ASSERT_TRUE(setMode(1024, 768, 60));
}

TEST_F(GuardianTest, NoGuardianWithoutAModeSwitch) {
  for (const char* open : {"same", "current"}) {
    SCOPED_TRACE(open);
    Probe probe(open, "flip");
    GuardianTest::open(probe, "1024x768");
    // Opening waits for a guardian to be ready, so one would be there now.
    EXPECT_TRUE(guardiansOf(probe.pid()).empty());
    kill(probe.pid(), SIGTERM);
    const int status = probe.status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << describe(status);
    EXPECT_TRUE(originalMode());
  }
}

TEST_F(GuardianTest, TheEmergencyChordEndsAProgramStuckInALoop) {
  const std::vector<KeySym> chords[] = {{XK_Control_L, XK_Shift_L, XK_Escape},
                                        {XK_Shift_R, XK_Control_R, XK_Escape}};
  for (const auto& chord : chords) {
    Probe probe("switch", "stuck");
    open(probe, "800x600");
    Keys held(chord);
    ASSERT_TRUE(held.ok());
    EXPECT_EQ(probe.line(), "Ended by the emergency key chord.");
    const int status = probe.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << describe(status);
    // The guardian gave the mode back before the program ended.
    EXPECT_TRUE(originalMode());
    EXPECT_TRUE(waitFor([&] { return guardiansOf(probe.pid()).empty(); }));
  }
}

TEST_F(GuardianTest, EscapeAloneKeepsItsMeaningAndTheChordCanBeSwitchedOff) {
  {
    Probe probe("switch", "escape");
    open(probe, "800x600");
    Keys keys({});
    keys.tap(XK_Escape);
    const int status = probe.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    EXPECT_TRUE(originalMode());
  }
  {
    Probe probe("switch", "quiet");
    open(probe, "800x600");
    {
      Keys held({XK_Control_L, XK_Shift_L, XK_Escape});
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    }
    Keys keys({});
    keys.tap(XK_q);
    const int status = probe.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
    EXPECT_TRUE(originalMode());
  }
}

// A program started with SIGINT ignored (a background job of a non-interactive shell) keeps
// ignoring it with a canvas open: it goes on and ends by its own Escape.
TEST_F(GuardianTest, AnIgnoredSignalStaysIgnored) {
  Probe probe("switch", "escape", false, SIGINT);
  open(probe, "800x600");
  kill(probe.pid(), SIGINT);
  Keys keys({});
  keys.tap(XK_Escape);
  const int status = probe.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_TRUE(originalMode());
}

// A child forked without exec while the canvas is open leaves the canvas to its parent: its
// exit(0) puts no mode back through the parent's connection, a SIGTERM ends it at once, and
// the parent flips on in its mode.
TEST_F(GuardianTest, AForkedChildLeavesTheParentsDisplayAlone) {
  Probe probe("switch", "fork");
  open(probe, "800x600");
#ifdef __SANITIZE_THREAD__
  // ThreadSanitizer keeps the parent's threads in a forked child, so the GL driver's own
  // exit handler, which joins its threads, waits there for good; the probe gives up on the
  // child after a while. What the framework's exit handlers did is checked all the same.
  const std::string exited = probe.line();
  EXPECT_TRUE(exited == "child exit: exit status 0" || exited == "child exit: still running") << exited;
#else
  EXPECT_EQ(probe.line(), "child exit: exit status 0");
#endif
  EXPECT_TRUE(modeIs(800, 600, 60)) << "the child's exit changed the parent's mode";
  EXPECT_EQ(probe.line(), "child term: signal " + std::string(strsignal(SIGTERM)));
  EXPECT_EQ(probe.line(), "flipped");
  EXPECT_TRUE(modeIs(800, 600, 60));
  probe.endInput();
  const int status = probe.status();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << describe(status);
  EXPECT_TRUE(originalMode());
}

// After the guardian has put the mode back on request, the program switches again and is
// killed: the mode current at its death is undone as well.
TEST_F(GuardianTest, TheGuardianRestoresTheModeCurrentWhenTheProgramDies) {
  Probe probe("switch", "restored");
  open(probe, "800x600");
  ASSERT_EQ(probe.line(), "switched");
  EXPECT_TRUE(modeIs(800, 600, 60));
  kill(probe.pid(), SIGKILL);
  probe.status();
  EXPECT_TRUE(waitFor(originalMode)) << "the mode switched after the restore stayed";
  EXPECT_TRUE(waitFor([&] { return guardiansOf(probe.pid()).empty(); }));
}

// Each case runs on a virtual X server of its own, which some cases kill.
class EndingTest : public ::testing::Test {
protected:
  void SetUp() override { startServer(); }
  void startServer() {
    server_ = std::make_unique<OculomataTest::VirtualX>(1024, 768, 24);
    if (!server_->ok()) GTEST_SKIP() << server_->error();
  }
  std::string lostLine() const { return "Lost the connection to the X display \"" + server_->display() + "\"."; }
  static void open(Probe& probe) {
    ASSERT_GT(probe.pid(), 0);
    EXPECT_EQ(probe.line(), "open " + std::to_string(probe.pid()) + " 1024x768");
  }
  std::unique_ptr<OculomataTest::VirtualX> server_;
};

// The rows under the frame log's header, or -1 without a file or with another header.
int logRows(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (!f) return -1;
  char line[256];
  int rows = -1;
  if (std::fgets(line, sizeof line, f) && std::strcmp(line, "frame,periods,onset_ms,interval_ms,failed\n") == 0)
    for (rows = 0; std::fgets(line, sizeof line, f);) ++rows;
  std::fclose(f);
  return rows;
}

enum class End { Signal, Chord, LostServer };

// Every ending that can run code writes the frame log the environment asked for: the
// terminating signals at the next flip or, from a program that does not flip, from the
// listener; the emergency chord; a lost server found by a flip or by the listener.
TEST_F(EndingTest, EveryEndingWritesTheFrameLog) {
  struct Case {
    const char* then;
    End end;
    int signal;  // for End::Signal
  } cases[] = {
      {"flip", End::Signal, SIGTERM},  {"flip", End::Signal, SIGINT}, {"flip", End::Signal, SIGHUP},
      {"stuck", End::Signal, SIGTERM}, {"stuck", End::Chord, 0},      {"flip", End::LostServer, 0},
      {"stuck", End::LostServer, 0},
  };
  const std::string path = std::string(::testing::TempDir()) + "oculomata-ending-" + std::to_string(getpid()) + ".csv";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.then) + (c.end == End::Signal ? std::string(" and ") + strsignal(c.signal)
                                        : c.end == End::Chord  ? " and the chord"
                                                               : " and a lost server"));
    if (!server_) startServer();
    std::remove(path.c_str());
    setenv("OCULOMATA_FRAME_LOG", path.c_str(), 1);
    Probe probe("current", c.then);
    unsetenv("OCULOMATA_FRAME_LOG");
    open(probe);
    if (c.end == End::Signal) {
      kill(probe.pid(), c.signal);
      const int status = probe.status();
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << describe(status);
    } else if (c.end == End::Chord) {
      Keys held({XK_Control_L, XK_Shift_L, XK_Escape});
      EXPECT_EQ(probe.line(), "Ended by the emergency key chord.");
      const int status = probe.status();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << describe(status);
    } else {
      const std::string expected = lostLine();
      server_.reset();
      EXPECT_EQ(probe.line(), expected);
      const int status = probe.status();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
    }
    // At least the two flips made while the canvas opened.
    EXPECT_GE(logRows(path), 2) << path;
  }
  std::remove(path.c_str());
}

// The red gamma table of the first output, read on a connection of the test's own.
std::vector<unsigned short> redGamma() {
  std::vector<unsigned short> red;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return red;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  for (int i = 0; res && i < res->ncrtc && red.empty(); ++i) {
    XRRCrtcGamma* g = XRRGetCrtcGamma(d, res->crtcs[i]);
    if (g && g->size > 0) red.assign(g->red, g->red + g->size);
    if (g) XRRFreeGamma(g);
  }
  if (res) XRRFreeScreenResources(res);
  XCloseDisplay(d);
  return red;
}

// Loads the identity table into every output, as the test's own starting point (a fresh
// Xvfb reports a table of zeros).
void loadIdentityGamma() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return;
  XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
  for (int i = 0; res && i < res->ncrtc; ++i) {
    const int n = XRRGetCrtcGammaSize(d, res->crtcs[i]);
    if (n < 2) continue;
    XRRCrtcGamma* g = XRRAllocGamma(n);
    for (int j = 0; j < n; ++j) g->red[j] = g->green[j] = g->blue[j] = static_cast<unsigned short>(j * 65535 / (n - 1));
    XRRSetCrtcGamma(d, res->crtcs[i], g);
    XRRFreeGamma(g);
  }
  if (res) XRRFreeScreenResources(res);
  XSync(d, False);
  XCloseDisplay(d);
}

// However a program that loaded a gamma table of its own ends, the table found before is
// back: from its close, its endings, or its guardian (SIGKILL, a crash).
TEST_F(EndingTest, EveryEndingPutsTheGammaTableBack) {
  struct Case {
    const char* then;
    int signal;  // sent once the table is loaded; 0: a line on standard input instead
  } cases[] = {{"flip", SIGKILL}, {"flip", SIGTERM}, {"segv", 0}, {"exit", 0}, {"close", 0}};
  loadIdentityGamma();
  const std::vector<unsigned short> original = redGamma();
  ASSERT_EQ(original.size(), 256u);
  ASSERT_EQ(original[255], 65535);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.then) + (c.signal ? std::string(" and ") + strsignal(c.signal) : ""));
    Probe probe("current", c.then, false, 0, "gamma");
    open(probe);
    ASSERT_EQ(probe.line(), "gamma loaded");
    EXPECT_EQ(redGamma()[128], static_cast<unsigned short>(std::lround(128.0 * 128.0 / 255.0 / 255.0 * 65535)));
    if (c.signal)
      kill(probe.pid(), c.signal);
    else
      probe.say("go\n");
    if (std::string(c.then) == "close") {
      EXPECT_EQ(probe.line(), "closed");
      EXPECT_EQ(redGamma(), original);  // by the close itself, the program still running
      probe.endInput();
    }
    probe.status();
    EXPECT_TRUE(waitFor([&] { return redGamma() == original; })) << "entry 128: " << redGamma()[128];
  }
}

// A main thread blocked for good writing into a pipe nobody reads, holding stdout's lock:
// the chord and a lost server still end the program, with their status.
TEST_F(EndingTest, AMainThreadStuckInStdoutDoesNotHoldTheEndBack) {
  for (End end : {End::Chord, End::LostServer}) {
    SCOPED_TRACE(end == End::Chord ? "the chord" : "a lost server");
    if (!server_) startServer();
    Probe probe("current", "spam");
    open(probe);
    // From here on nobody reads: the probe's output fills the pipe and its next write blocks.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    int status = 0;
    if (end == End::Chord) {
      Keys held({XK_Control_R, XK_Shift_R, XK_Escape});
      status = probe.status();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 130) << describe(status);
    } else {
      server_.reset();
      status = probe.status();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
    }
  }
}

// SIGPIPE stays the program's: its own handler, installed before the canvas opened, is
// kept and called for its own pipe; without one, its own closed pipe ends it by SIGPIPE as
// it would without a canvas.
TEST_F(EndingTest, TheProgramsOwnPipesKeepTheirSigpipe) {
  {
    Probe probe("current", "pipe");
    open(probe);
    EXPECT_EQ(probe.line(), "handled");
    kill(probe.pid(), SIGTERM);
    const int status = probe.status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << describe(status);
  }
  {
    Probe probe("current", "pipe", false, 0, "default");
    open(probe);
    const int status = probe.status();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << describe(status);
  }
}

// On a server that is killed under the program: whether the main thread is drawing, stuck
// (only the listener, waiting for events, is there to find the loss) or reading pixels
// back, the program ends with one line and status 1, never by a signal. A write to the dead
// server raises SIGPIPE in the thread that writes; "write" makes sure the main thread does.
TEST(LostServer, TheProgramEndsWithAClearLine) {
  for (const char* then : {"flip", "stuck", "query", "write"}) {
    SCOPED_TRACE(then);
    auto server = std::make_unique<OculomataTest::VirtualX>(1024, 768, 24);
    ASSERT_TRUE(server->ok()) << server->error();
    const std::string name = server->display();
    Probe probe("current", then);
    ASSERT_GT(probe.pid(), 0);
    EXPECT_EQ(probe.line(), "open " + std::to_string(probe.pid()) + " 1024x768");
    server.reset();
    if (std::strcmp(then, "write") == 0) probe.say("go\n");
    EXPECT_EQ(probe.line(), "Lost the connection to the X display \"" + name + "\".");
    const int status = probe.status();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << describe(status);
  }
}

}  // namespace
