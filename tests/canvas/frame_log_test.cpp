// Frame onsets and the frame log: onsets lie on the virtual retrace's ticks, the log has
// one row per flip with what was asked and what happened, and the log's file.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "canvas/display.h"
#include "canvas_fixture.h"
#include "core/exception.h"
#include "platform/canvas_properties.h"
#include "support/virtual_x.h"

using namespace Oculomata;

namespace {

struct CsvRow {
  unsigned long frame;
  int periods;
  double onset, interval;
  int failed;
};

// Reads a frame log; the header must be exactly the documented one.
std::vector<CsvRow> readLog(const std::string& path, std::string& header) {
  std::ifstream in(path);
  std::vector<CsvRow> rows;
  std::getline(in, header);
  std::string line;
  while (std::getline(in, line)) {
    CsvRow r{};
    char tail = 0;
    if (std::sscanf(line.c_str(), "%lu,%d,%lf,%lf,%d%c", &r.frame, &r.periods, &r.onset, &r.interval,
                    &r.failed, &tail) != 5) {
      ADD_FAILURE() << "malformed row: " << line;
      continue;
    }
    rows.push_back(r);
  }
  return rows;
}

std::string tempPath(const char* name) {
  return std::string(::testing::TempDir()) + "oculomata-" + std::to_string(getpid()) + "-" + name;
}

double msBetween(const Clock& a, const Clock& b) { return (b - a).toMilliseconds(); }

// One flip as asked and what the canvas reported after it.
struct Flip {
  int n;
  bool after;  // flipAfter rather than flip
  Clock onset;
  int failed;
  unsigned long number;
};

}  // namespace

class FrameLogTest : public CanvasFixture {
protected:
  void SetUp() override {
    CanvasFixture::SetUp();
    ASSERT_TRUE(canvas->platform()->usesVirtualRetrace()) << "these tests need the virtual retrace";
  }

  Flip run(int n, bool after) {
    if (after)
      canvas->flipAfter(n);
    else
      canvas->flip(n);
    return Flip{n, after, canvas->lastFlipTime(), canvas->lastFailedFrames(), canvas->flipCount()};
  }

  std::vector<Flip> runSequence() {
    // flip(n) for several n, flipAfter(n) (its onset is its first swap), and flip(0).
    const struct { int n; bool after; } asked[] = {{1, false}, {1, false}, {2, false}, {1, false}, {3, false},
                                                   {1, false}, {2, true},  {1, false}, {3, true},  {1, false},
                                                   {0, false}, {1, false}, {1, false}};
    std::vector<Flip> flips;
    for (const auto& a : asked) flips.push_back(run(a.n, a.after));
    return flips;
  }

  double period() const { return canvas->getFrameDuration(); }
};

TEST_F(FrameLogTest, OnsetsLieOnTheRetraceTicks) {
  const double T = period();
  // Whatever the machine's load, successive onsets are whole periods apart.
  canvas->flip(1);
  std::vector<Flip> flips = runSequence();
  Clock previous = flips.front().onset;
  for (size_t i = 1; i < flips.size(); ++i) {
    const double d = msBetween(previous, flips[i].onset);
    const double periods = std::round(d / T);
    EXPECT_GE(periods, 1.0) << "flip " << i;
    EXPECT_NEAR(d, periods * T, 0.05) << "flip " << i;
    previous = flips[i].onset;
  }
  // How long each frame stayed is what the tests below compare with the flips made.
}

TEST_F(FrameLogTest, OnsetIsTheTickTheSwapWasPacedTo) {
  // The flip returns after its onset, and the onset is a tick of the canvas's own clock:
  // a whole number of periods after the first flip's onset.
  canvas->flip(1);
  const Clock first = canvas->lastFlipTime();
  for (int i = 0; i < 5; ++i) {
    canvas->flip(1);
    const Clock returned;
    const Clock onset = canvas->lastFlipTime();
    EXPECT_LE(onset, returned);
    const double d = msBetween(first, onset);
    EXPECT_NEAR(d, std::round(d / period()) * period(), 0.05);
    EXPECT_EQ(Display::lastFlipTime(), onset);
  }
}

TEST_F(FrameLogTest, TheLogHasOneRowPerFlipAsAskedAndAsShown) {
  const std::string path = tempPath("frames.csv");
  canvas->recordFrames(true);
  const unsigned long heldBefore = canvas->frameLogSize();
  std::vector<Flip> flips = runSequence();
  // Off for a while: those flips leave no rows, and the next row's interval still runs
  // from the flip before it.
  canvas->recordFrames(false);
  const Flip unrecorded = run(1, false);
  canvas->recordFrames(true);
  flips.push_back(run(2, false));
  flips.push_back(run(1, true));
  canvas->recordFrames(false);
  ASSERT_EQ(canvas->frameLogSize(), heldBefore + flips.size());
  EXPECT_EQ(canvas->frameLogDropped(), 0ul);
  canvas->saveFrameLog(path);

  std::string header;
  std::vector<CsvRow> rows = readLog(path, header);
  std::remove(path.c_str());
  EXPECT_EQ(header, "frame,periods,onset_ms,interval_ms,failed");
  ASSERT_EQ(rows.size(), heldBefore + flips.size());
  rows.erase(rows.begin(), rows.begin() + static_cast<long>(heldBefore));
  const Clock opened = canvas->openTime();
  for (size_t i = 0; i < flips.size(); ++i) {
    const Flip& f = flips[i];
    const CsvRow& r = rows[i];
    EXPECT_EQ(r.frame, f.number) << "row " << i;
    EXPECT_EQ(r.periods, f.n) << "row " << i;
    EXPECT_EQ(r.failed, f.failed) << "row " << i;
    EXPECT_NEAR(r.onset, msBetween(opened, f.onset), 0.0006) << "row " << i;
    const Clock before = i == 0 ? Clock(0ull) : (i == flips.size() - 2 ? unrecorded.onset : flips[i - 1].onset);
    if (i > 0) {
      EXPECT_NEAR(r.interval, msBetween(before, f.onset), 0.0011) << "row " << i;
    }
  }
  // Frame numbers count every flip, so the unrecorded one leaves a gap of one.
  EXPECT_EQ(rows[flips.size() - 2].frame, rows[flips.size() - 3].frame + 2);
  EXPECT_EQ(rows.back().frame, rows[rows.size() - 2].frame + 1);
}

namespace {
// A flip in a sequence: flip(n), or flipAfter(n), after some work.
struct Asked {
  int n;
  bool after;
  int workMs;
};

std::string describe(const std::vector<Asked>& seq) {
  std::string out;
  for (const Asked& a : seq)
    out += std::string(a.after ? "flipAfter(" : "flip(") + std::to_string(a.n) + ")" +
           (a.workMs ? "+" + std::to_string(a.workMs) + "ms" : "") + " ";
  return out;
}
}  // namespace

// A frame stays the periods asked of it, counted from its own onset, whatever came before;
// a frame that stays longer is counted as missed, once, at the onset that came late.
TEST_F(FrameLogTest, EachFrameIsHeldItsPeriodsFromItsOwnOnset) {
  const double T = period();
  auto flips = [](int k, int n) {
    std::vector<Asked> seq(static_cast<size_t>(k), Asked{1, false, 0});
    seq.push_back({n, false, 0});
    return seq;
  };
  const int overrun = static_cast<int>(2.5 * T);  // work that lands the swap late
  const std::vector<std::vector<Asked>> sequences = {
      flips(5, 2),
      flips(5, 6),
      flips(5, 30),
      {{1, false, 0}, {3, false, 0}, {1, false, 0}, {3, false, 0}, {1, false, 0}, {3, false, 0}},
      {{2, true, 0}, {5, false, 0}},
      {{1, false, 0}, {10, false, overrun}},
      {{1, false, 0}, {3, false, overrun}, {2, true, 0}},
  };
  for (const std::vector<Asked>& seq : sequences) {
    SCOPED_TRACE(describe(seq));
    canvas->flip(1);
    canvas->initFPS();
    std::vector<Flip> done;
    for (const Asked& a : seq) {
      if (a.workMs) std::this_thread::sleep_for(std::chrono::milliseconds(a.workMs));
      done.push_back(run(a.n, a.after));
      EXPECT_NEAR(canvas->getLastInterval(),
                  msBetween(done.size() > 1 ? done[done.size() - 2].onset : done.back().onset, done.back().onset),
                  done.size() > 1 ? 1e-6 : 1e9);
    }
    done.push_back(run(1, false));  // the onset that ends the last frame asked
    int failed = 0;
    for (size_t i = 1; i < done.size(); ++i) {
      const int asked = done[i - 1].n;
      const int held = static_cast<int>(std::lround(msBetween(done[i - 1].onset, done[i].onset) / T));
      // Never shorter than asked; longer only where a miss is counted for it.
      EXPECT_EQ(held, asked + done[i].failed) << "frame " << i - 1;
      if (i < done.size() - 1 && seq[i].workMs > 0) {
        EXPECT_GE(done[i].failed, 1) << "overrun not counted";
      }
      failed += done[i].failed;
    }
    EXPECT_EQ(canvas->getTotalFailedFrames(), failed + done.front().failed);
  }
}

// The screen, polled from a connection of its own, shows each frame about as long as the
// log says; and the log says the frame shown with flip(6) after flip() stayed six periods.
TEST_F(FrameLogTest, ThePolledScreenAgreesWithTheLog) {
  const double T = period();
  const int colours[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255}};
  const int hold[] = {1, 1, 6, 1, 2, 1};
  canvas->flip(1);
  CanvasTest::PixelPoller poller(0, 0);
  std::vector<Flip> done;
  for (size_t k = 0; k < 6; ++k) {
    canvas->clear(Color::black, Canvas::BACK);
    canvas->rect(Rectangle(0, 0, 3, 3), Color(colours[k][0] / 255.0, colours[k][1] / 255.0, colours[k][2] / 255.0));
    done.push_back(run(hold[k], false));
  }
  canvas->clear(Color::black, Canvas::BACK);
  done.push_back(run(1, false));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the poller sees the last frame
  const std::vector<CanvasTest::PixelPoller::Sample> samples = poller.stop();
  ASSERT_FALSE(samples.empty());
  // When each colour was first and last seen; the last frame is black.
  std::vector<Clock> firstSeen(7, Clock(0ull)), lastSeen(7, Clock(0ull));
  for (const auto& s : samples)
    for (size_t k = 0; k < 7; ++k) {
      const CanvasTest::RGB want = k < 6 ? CanvasTest::RGB{colours[k][0], colours[k][1], colours[k][2]} : black;
      if (!(s.colour == want) || (k == 6 && firstSeen[5].ticks == 0)) continue;
      if (firstSeen[k].ticks == 0) firstSeen[k] = Clock(s.at);
      lastSeen[k] = Clock(s.at);
    }
  for (size_t k = 0; k < 7; ++k) ASSERT_NE(firstSeen[k].ticks, 0u) << "colour " << k << " never seen";
  for (size_t k = 0; k < 6; ++k) {
    const double logged = msBetween(done[k].onset, done[k + 1].onset);
    if (done[k + 1].failed == 0) {
      EXPECT_NEAR(logged, hold[k] * T, 0.05) << "frame " << k;
    }
    // The polls bound how long the frame was on the screen; a swap reaches the screen up
    // to a period before the tick it is paced to, so the log's interval is within a period
    // of it. Polls that came late only widen the bounds.
    const double shortest = msBetween(firstSeen[k], lastSeen[k]);
    const double longest = k == 0 ? 1e9 : msBetween(lastSeen[k - 1], firstSeen[k + 1]);
    const double slack = T + 2.0;
    EXPECT_LE(shortest, logged + slack) << "frame " << k << " logged " << logged << " ms";
    EXPECT_GE(longest, logged - slack) << "frame " << k << " logged " << logged << " ms";
  }
}

// Each frame held with flipAfter(3) counts as missed exactly the periods its onset shows.
TEST_F(FrameLogTest, HeldFramesCountAMissOnlyWhereTheLogShowsOne) {
  const std::string path = tempPath("held.csv");
  const double T = period();
  canvas->recordFrames(true);
  const unsigned long heldBefore = canvas->frameLogSize();
  canvas->flipAfter(3);
  for (int i = 0; i < 60; ++i) canvas->flipAfter(3);
  canvas->recordFrames(false);
  canvas->saveFrameLog(path);
  std::string header;
  std::vector<CsvRow> rows = readLog(path, header);
  std::remove(path.c_str());
  ASSERT_EQ(rows.size(), heldBefore + 61);
  int onTime = 0;
  for (size_t i = heldBefore + 1; i < rows.size(); ++i) {
    const int shown = static_cast<int>(std::lround(rows[i].interval / T));
    const int missed = shown > 3 ? shown - 3 : 0;
    EXPECT_EQ(rows[i].failed, missed) << "frame " << rows[i].frame << ", interval " << rows[i].interval;
    if (missed == 0) ++onTime;
  }
  EXPECT_GT(onTime, 0);
}

TEST_F(FrameLogTest, DisplayForwardsToTheDefaultCanvas) {
  const std::string path = tempPath("display.csv");
  Display::recordFrames(true);
  canvas->flip(1);
  Display::recordFrames(false);
  EXPECT_TRUE(canvas->frameLogSize() > 0);
  Display::saveFrameLog(path);
  std::string header;
  std::vector<CsvRow> rows = readLog(path, header);
  std::remove(path.c_str());
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().frame, canvas->flipCount());
}

TEST_F(FrameLogTest, AnUnwritableLogThrowsAFileAccessError) {
  canvas->recordFrames(true);
  canvas->flip(1);
  canvas->recordFrames(false);
  const std::string path = "/nonexistent-oculomata-folder/frames.csv";
  try {
    canvas->saveFrameLog(path);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(e.title(), "FILE ACCESS ERROR");
    EXPECT_NE(e.message().find(path), std::string::npos) << e.message();
  }
}

// OCULOMATA_FRAME_LOG in a program that opens several canvases: each canvas's log has a
// file of its own, and a log that cannot be written leaves the old file as it was.
TEST(FrameLogEnvironment, EveryCanvasKeepsItsRowsAndAFailedWriteKeepsTheOldFile) {
  OculomataTest::VirtualX x;
  if (!x.ok()) GTEST_SKIP() << x.error();
  struct Case {
    const char* label;
    int canvases;
    bool failingWrite;
    std::vector<std::string> files;  // in the folder afterwards, sorted
  };
  const Case cases[] = {
      {"one canvas", 1, false, {"frames.csv", "out.txt"}},
      {"three canvases", 3, false, {"frames-2.csv", "frames-3.csv", "frames.csv", "out.txt"}},
      {"a write that fails", 1, true, {"frames.csv", "out.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    std::string folder = tempPath("envlog-XXXXXX");
    ASSERT_NE(mkdtemp(&folder[0]), nullptr);
    const std::string path = folder + "/frames.csv", out = folder + "/out.txt";
    const std::string old = "old contents\n";
    {
      std::ofstream(path) << old;
    }
    const int status = OculomataTest::runCommand("OCULOMATA_FRAME_LOG='" + path + "' '" FRAME_LOG_PROBE "' " +
                                                 std::to_string(c.canvases) + (c.failingWrite ? " limit" : "") +
                                                 " > '" + out + "' 2>&1");
    EXPECT_EQ(status, 0);
    std::ifstream printed(out);
    const std::string said((std::istreambuf_iterator<char>(printed)), std::istreambuf_iterator<char>());
    std::vector<std::string> files;
    if (DIR* d = opendir(folder.c_str())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') files.push_back(e->d_name);
      closedir(d);
    }
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, c.files) << "no temporary file is left";
    if (c.failingWrite) {
      std::ifstream in(path);
      const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(kept, old);
      EXPECT_NE(said.find("could not write the frame log to \"" + path + "\""), std::string::npos) << said;
    } else {
      // The k-th canvas made k + 2 flips after the ones made while opening.
      unsigned long opening = 0;
      for (int k = 1; k <= c.canvases; ++k) {
        const std::string file = k == 1 ? path : folder + "/frames-" + std::to_string(k) + ".csv";
        std::string header;
        const std::vector<CsvRow> rows = readLog(file, header);
        EXPECT_EQ(header, "frame,periods,onset_ms,interval_ms,failed") << file;
        ASSERT_GE(rows.size(), static_cast<unsigned long>(k + 2)) << file;
        if (k == 1) opening = rows.size() - 3;
        EXPECT_EQ(rows.size(), opening + k + 2) << file;
        EXPECT_EQ(rows.back().frame, opening + k + 2) << file;
      }
      EXPECT_EQ(said, "");
    }
    OculomataTest::runCommand("rm -rf '" + folder + "'");
  }
}

// The log itself, without a canvas: a full log gives way at its oldest row and counts it.
TEST(FrameLogStore, AFullLogDropsItsOldestRowsAndCountsThem) {
  FrameLog log;
  FrameLog::Row row{};
  log.add(row);
  EXPECT_EQ(log.size(), 0ul) << "rows added while not recording";
  log.record(true);
  const unsigned long extra = 5;
  for (unsigned long i = 1; i <= FrameLog::kCapacity + extra; ++i) {
    row.frame = static_cast<uint32_t>(i);
    row.onset = static_cast<int64_t>(i) * 1000;
    log.add(row);
  }
  EXPECT_GE(FrameLog::kCapacity, 240ul * 3600ul);
  EXPECT_EQ(log.size(), FrameLog::kCapacity);
  EXPECT_EQ(log.dropped(), extra);
  EXPECT_EQ(log.at(0).frame, extra + 1);
  EXPECT_EQ(log.at(log.size() - 1).frame, FrameLog::kCapacity + extra);
  for (unsigned long i = 1; i < log.size(); i += 4099) EXPECT_EQ(log.at(i).frame, log.at(i - 1).frame + 1);
  log.clear();
  EXPECT_EQ(log.size(), 0ul);
  EXPECT_EQ(log.dropped(), 0ul);
}

// A saved log is the owner's alone, like the data files it is saved beside, whatever the
// umask lets other files be; a log written over keeps the old file's permissions.
TEST(FrameLogStore, ANewLogIsTheOwnersAlone) {
  FrameLog log;
  log.record(true);
  log.add(FrameLog::Row{});
  const std::string path = tempPath("private-frames.csv");
  std::remove(path.c_str());
  const mode_t before = umask(022);
  log.save(path);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(chmod(path.c_str(), 0640), 0);
  log.save(path);
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  umask(before);
  std::remove(path.c_str());
}
