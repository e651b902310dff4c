// Markers on flips and their outputs: the serial trigger through a socat pty pair, the
// parallel port through its system-call seam, the bounded queue, the events files, and the
// errors a user meets.
#include <errno.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <linux/ppdev.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/exception.h"
#include "experiment/data_file.h"
#include "markers/marker_output.h"
#include "markers/markers.h"
#include "markers_support.h"
#include "platform/linux/ppdev_calls.h"
#include "support/child_process.h"

using namespace Oculomata;
using MarkersTest::cells;
using MarkersTest::lines;
using MarkersTest::nowSeconds;
using MarkersTest::PtyPair;
using MarkersTest::readFile;

namespace {
double seconds(Clock t) { return static_cast<double>(t.ticks) / 1e9; }

// Drops the times, so a whole sequence can be compared at once.
std::vector<int> bytesOf(const std::vector<std::pair<int, double>>& got) {
  std::vector<int> b;
  for (const auto& g : got) b.push_back(g.first);
  return b;
}

// Within this namespace the name now means the class and hides the namespace MarkersTest, whose
// helpers come in through the using declarations above.
class MarkersTest : public ::MarkersTest::CanvasTest {};

// Attaches a code to each of five flips and reads the box's end: every code must be followed by a
// 0, in flip order, and neither may come before its due time.
TEST_F(MarkersTest, SerialBytesAndPulsesFollowTheirFlipsInOrder) {
  PtyPair pair(folder());
  ASSERT_TRUE(pair.ok());
  const double pulseMs = 5;
  Markers::openSerial(pair.port(), 115200, pulseMs);
  const std::vector<int> codes = {1, 2, 3, 200, 255};
  std::vector<double> onsets;
  for (int code : codes) {
    Markers::onFlip(code, "c" + std::to_string(code));
    canvas->flip();
    onsets.push_back(seconds(canvas->lastFlipTime()));
    // Three frames at 60 Hz last about 50 ms, so the 5 ms pulse ends before the next code is due.
    canvas->flip(3);  // longer than the pulse
  }
  // Two bytes per code: the sequence is 1, 0, 2, 0, 3, 0, 200, 0, 255, 0.
  const auto got = pair.read(2 * codes.size());
  std::vector<int> expected;
  for (int code : codes) expected.insert(expected.end(), {code, 0});
  ASSERT_EQ(bytesOf(got), expected);
  std::vector<double> latency;
  for (size_t i = 0; i < codes.size(); ++i) {
    // The code follows its onset; its 0 comes a pulse after the code was written.
    EXPECT_GE(got[2 * i].second, onsets[i]);
    // Measured from the onset and not from the code's read time: that time includes the delay of
    // the relay, and could make a correct pulse look too short.
    EXPECT_GE(got[2 * i + 1].second, onsets[i] + pulseMs / 1000);
    latency.push_back((got[2 * i].second - onsets[i]) * 1e3);
  }
  // Sorted so that the middle element, index 2 of 5, is the median.
  std::sort(latency.begin(), latency.end());
  // The figure for the record; its goal (1 ms) is bench/markers' to measure.
  RecordProperty("median_onset_to_box_ms", std::to_string(latency[latency.size() / 2]));
  EXPECT_EQ(Markers::failed(), 0);
}

// Two markers share one flip and a third is sent directly. The pulse length of 0 means no 0 byte
// follows a code, so exactly three bytes are expected.
TEST_F(MarkersTest, SeveralMarkersOnOneFlipAndOneSentAtOnceGoOutInOrder) {
  PtyPair pair(folder());
  ASSERT_TRUE(pair.ok());
  Markers::openSerial(pair.port(), 9600, 0);
  Markers::onFlip(7);
  Markers::onFlip(8, "second");
  // Markers attached to the coming flip count as pending, and the flip clears them.
  EXPECT_EQ(Markers::pending(), 2);
  canvas->flip();
  EXPECT_EQ(Markers::pending(), 0);
  const double sent = nowSeconds();
  Markers::send(9);
  const auto got = pair.read(3);
  ASSERT_EQ(bytesOf(got), (std::vector<int>{7, 8, 9}));
  EXPECT_GE(got[2].second, sent);
}

// Builds what each opening is given, in the test's folder and with a pty pair.
struct OpeningError {
  const char* what;
  // Receives the test's folder and the program's end of the pty pair; a case uses whichever it
  // needs.
  std::function<void(const std::string& folder, const std::string& pty)> open;
  // Pieces that must each appear in the error message, so its exact wording stays free.
  std::vector<std::string> fragments;
};

// Runs every opening that must fail through the same checks: an exception with the marker title, a
// message that names the cause, and no output left behind.
TEST_F(MarkersTest, AnOpeningThatFailsSaysWhyAndLeavesNothingOpen) {
  // A working port, so the baud and pulse cases can fail only through their own wrong argument.
  PtyPair pair(folder());
  ASSERT_TRUE(pair.ok());
  const std::vector<OpeningError> cases = {
      {"missing serial device", [](const std::string&, const std::string&) { Markers::openSerial("/nonexistent/ttyS9"); },
       {"serial port /nonexistent/ttyS9", "No such file or directory"}},
      {"not a serial device",
       [](const std::string& f, const std::string&) {
         // Makes an ordinary file: it can be opened, but it is not a terminal.
         close(open((f + "/plain").c_str(), O_CREAT | O_WRONLY, 0600));
         Markers::openSerial(f + "/plain");
       },
       {"plain", "not a serial port"}},
      {"baud the port refuses", [](const std::string&, const std::string& p) { Markers::openSerial(p, 12345); },
       {"serial port", "12345"}},
      {"negative pulse", [](const std::string&, const std::string& p) { Markers::openSerial(p, 9600, -1); },
       {"serial port", "pulse"}},
      {"missing parallel device", [](const std::string&, const std::string&) { Markers::openParallel("/nonexistent/parport9"); },
       {"parallel port /nonexistent/parport9", "No such file or directory"}},
      {"stream name with a quote", [](const std::string&, const std::string&) { Markers::openLsl("odd'ball"); },
       {"LSL outlet", "odd'ball", "quote"}},
      {"empty stream name", [](const std::string&, const std::string&) { Markers::openLsl(""); }, {"LSL outlet", "empty"}},
      {"stream name with a line end", [](const std::string&, const std::string&) { Markers::openLsl("a\nb"); },
       {"LSL outlet", "control character"}},
      {"empty stream type", [](const std::string&, const std::string&) { Markers::openLsl("ok", ""); }, {"type", "empty"}},
      {"source id with a quote", [](const std::string&, const std::string&) { Markers::openLsl("ok", "Markers", "a\"b"); },
       {"source id", "quote"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.open(folder(), pair.port());
      // Not fatal, so the remaining cases still run.
      ADD_FAILURE() << "opened";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "MARKER ERROR");
      for (const auto& f : c.fragments) EXPECT_NE(e.message().find(f), std::string::npos) << e.message();
    }
    // Checked after each case, so an output left by one cannot pass unnoticed into the next.
    EXPECT_EQ(Markers::outputs(), 0);
  }
}

// A byte output limits codes to 0 to 255. The test sends 1000 before the serial port is open, then
// tries codes outside the range by both routes, onFlip() and send().
TEST_F(MarkersTest, CodesOutsideAByteAreRefusedOnlyWhileAByteOutputIsOpen) {
  // Must come before openSerial(); afterwards this same code would throw.
  Markers::send(1000);  // no byte output: any int goes
  PtyPair pair(folder());
  ASSERT_TRUE(pair.ok());
  Markers::openSerial(pair.port());
  // -1 and 256 are the nearest values on each side of the range.
  for (int code : {-1, 256, 100000}) {
    SCOPED_TRACE(code);
    try {
      Markers::onFlip(code);
      ADD_FAILURE() << "attached";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "MARKER ERROR");
      EXPECT_NE(e.message().find(std::to_string(code)), std::string::npos) << e.message();
      // The message names the output that set the limit as well as the code.
      EXPECT_NE(e.message().find(pair.port()), std::string::npos) << e.message();
    }
    EXPECT_THROW(Markers::send(code), Exception);
  }
  // A refused marker must not stay attached to the next flip.
  EXPECT_EQ(Markers::pending(), 0);
}

// The parallel port's system calls, recorded.
struct PpdevRecord {
  // Guards the list, so calls can be added on one thread while another asks for names().
  std::mutex lock;
  // Each call in order, with the monotonic time it was made.
  std::vector<std::pair<std::string, double>> calls;
  // Zero lets the claim succeed; any other value becomes the errno of a failed claim.
  int claimError = 0;
  void add(const std::string& call) {
    std::lock_guard<std::mutex> guard(lock);
    calls.emplace_back(call, nowSeconds());
  }
  std::vector<std::string> names() {
    std::lock_guard<std::mutex> guard(lock);
    std::vector<std::string> n;
    for (const auto& c : calls) n.push_back(c.first);
    return n;
  }
};
// The replacement calls capture nothing and reach the running test's record through this pointer.
// It is set from SetUp() to TearDown() and null otherwise.
PpdevRecord* ppdev = nullptr;
// The descriptor the replaced open() hands out. The replaced ioctl() answers any other with EBADF,
// so a mixed-up descriptor shows as an error.
constexpr int kFakeFd = 1000;

// Swaps the parallel port's system calls for ones that record themselves, so the tests need no
// real port.
class ParallelSeam : public MarkersTest {
protected:
  void SetUp() override {
    MarkersTest::SetUp();
    ppdev = &record_;
    ppdevCalls().open = [](const char* path, int) {
      ppdev->add(std::string("open ") + path);
      return kFakeFd;
    };
    ppdevCalls().ioctl = [](int fd, unsigned long request, void* arg) {
      // The comma sets errno and then yields -1, as a failing system call does.
      if (fd != kFakeFd) return errno = EBADF, -1;
      if (request == PPCLAIM) {
        ppdev->add("claim");
        // The claim is recorded before it fails, so the attempt appears in the list.
        if (ppdev->claimError) return errno = ppdev->claimError, -1;
      } else if (request == PPWDATA) {
        // This request passes a pointer to the single byte meant for the data lines.
        ppdev->add("data " + std::to_string(*static_cast<unsigned char*>(arg)));
      } else if (request == PPRELEASE) {
        ppdev->add("release");
      } else {
        // An unexpected request still leaves an entry, which makes the comparison with the
        // expected list fail.
        ppdev->add("other");
      }
      return 0;
    };
    ppdevCalls().close = [](int) {
      ppdev->add("close");
      return 0;
    };
  }
  void TearDown() override {
    // The order matters: outputs close while the replaced calls and the record are still in place,
    // then the real calls return, and only then is the pointer cleared.
    Markers::close();
    ppdevCalls() = systemPpdevCalls();
    ppdev = nullptr;
    MarkersTest::TearDown();
  }
  PpdevRecord record_;
};

// Sends one marker on a flip and one directly, then compares the complete list of system calls.
// The first "data 0" clears the lines on opening, before any code.
TEST_F(ParallelSeam, TheCodeGoesOnTheDataLinesAndBackToZeroAfterThePulse) {
  Markers::openParallel("/dev/parport-test", 3);
  Markers::onFlip(9);
  canvas->flip();
  const double onset = seconds(canvas->lastFlipTime());
  ASSERT_TRUE(Markers::flush(5000));  // the pulse has ended
  Markers::send(17);
  ASSERT_TRUE(Markers::flush(5000));
  // Closed here so that the release and the close are in the record before it is compared.
  Markers::close();
  EXPECT_EQ(record_.names(), (std::vector<std::string>{"open /dev/parport-test", "claim", "data 0", "data 9", "data 0",
                                                       "data 17", "data 0", "release", "close"}));
  // Fatal, since the indexes below need all nine calls.
  ASSERT_EQ(record_.calls.size(), 9u);
  // Index 3 is "data 9" and index 4 the 0 after it; 5 and 6 are the same pair for code 17.
  EXPECT_GE(record_.calls[3].second, onset);
  EXPECT_GE(record_.calls[4].second - record_.calls[3].second, 0.003);
  EXPECT_GE(record_.calls[6].second - record_.calls[5].second, 0.003);
}

// When the claim fails, the opened descriptor must still be closed, but nothing may be released
// because nothing was claimed.
TEST_F(ParallelSeam, APortThatCannotBeClaimedIsClosedAgain) {
  record_.claimError = EBUSY;
  try {
    Markers::openParallel("/dev/parport-test");
    ADD_FAILURE() << "opened";
  } catch (const Exception& e) {
    EXPECT_NE(e.message().find("parallel port /dev/parport-test"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("claim"), std::string::npos) << e.message();
  }
  EXPECT_EQ(record_.names(), (std::vector<std::string>{"open /dev/parport-test", "claim", "close"}));
  EXPECT_EQ(Markers::outputs(), 0);
}

// An output that holds each write until the test lets it go.
class HeldOutput : public MarkerOutput {
public:
  // Shared by the test and the output. The test keeps its own reference, so it can read the
  // results whatever becomes of the output.
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    // Counts writes begun, not finished, which tells the test that the output is now stuck.
    int entered = 0;
    std::vector<int> written;
  };
  explicit HeldOutput(std::shared_ptr<Gate> gate) : gate_(std::move(gate)) {}
  std::string name() const override { return "held output"; }
  bool write(const Marker& m, std::string&) override {
    std::unique_lock<std::mutex> guard(gate_->lock);
    ++gate_->entered;
    gate_->changed.notify_all();
    // Waiting gives up the lock, so the test can look at entered and open the gate. Once open, it
    // stays open and later writes pass straight through.
    gate_->changed.wait(guard, [&] { return gate_->open; });
    gate_->written.push_back(m.code);
    return true;
  }

private:
  std::shared_ptr<Gate> gate_;
};

// Blocks an output that has a queue of four and flips ten more markers past it. The surplus must
// be dropped and counted while the flips go on, and the events file must still list all eleven.
TEST_F(MarkersTest, AFullQueueDropsWithoutHoldingTheFrameAndTheRecordCountsIt) {
  auto gate = std::make_shared<HeldOutput::Gate>();
  MarkerOutputs::add(std::make_unique<HeldOutput>(gate), 4);
  // The count may already include earlier drops, so the test compares the difference.
  const long before = Markers::dropped();
  DataFile data("queue", {"trial"});
  Markers::send(1);
  {
    std::unique_lock<std::mutex> guard(gate->lock);
    // Waits until marker 1 has left the queue and is being written. Otherwise it could still take
    // one of the four places, and the number dropped would vary.
    ASSERT_TRUE(gate->changed.wait_for(guard, std::chrono::seconds(10), [&] { return gate->entered == 1; }));
  }
  // The output is stuck in its first write: four markers wait, the other six are dropped,
  // and every flip returns all the same.
  for (int code = 2; code <= 11; ++code) {
    Markers::onFlip(code);
    canvas->flip();
  }
  // Of codes 2 to 11, the first four fill the queue and 6 to 11 are dropped.
  EXPECT_EQ(Markers::dropped() - before, 6);
  {
    std::lock_guard<std::mutex> guard(gate->lock);
    gate->open = true;
    gate->changed.notify_all();
  }
  ASSERT_TRUE(Markers::flush(5000));
  EXPECT_EQ(gate->written, (std::vector<int>{1, 2, 3, 4, 5}));
  data.close();
  const auto record = nlohmann::json::parse(readFile(data.metadataPath()));
  // The record stores the full count as text, not just this test's share.
  EXPECT_EQ(record["meta"]["markers_dropped"], std::to_string(Markers::dropped()));
  // The events file has every one of them: its own queue had room.
  const auto events = dataFiles("_events.tsv");
  ASSERT_EQ(events.size(), 1u);
  // The column names and eleven markers.
  EXPECT_EQ(lines(readFile(events[0])).size(), 1u + 11u);
}

// Sends markers in several ways, works out each onset and duration from the canvas, and compares
// them with the rows of the events file. It then checks the sidecar, the session record, and that
// a marker sent after closing adds no row.
TEST_F(MarkersTest, EventsRowsAreTheMarkersWithTheirFlipsOnsetsAndDurations) {
  DataFile data("events", {"trial"});
  struct Sent {
    int code;
    std::string label;
    int frames;  // flip(frames); -1 for send
    bool late;
  };
  // Covers one frame, several frames, a frame count of 0, an empty label, a label with a tab, a
  // direct send and a late flip.
  const std::vector<Sent> sent = {
      {1, "standard", 1, false}, {2, "target", 3, false}, {3, "", 0, false}, {4, "with\ttab", -1, false},
      {5, "late", 2, true},
  };
  std::vector<double> onsets, durations;
  for (const Sent& s : sent) {
    if (s.frames < 0) {
      // Taken just before the send, so it is a lower limit for the marker's onset.
      const Clock before;
      Markers::send(s.code, s.label);
      onsets.push_back((before - data.openTime()).toMilliseconds() / 1000);
      durations.push_back(0);
      continue;
    }
    Markers::onFlip(s.code, s.label);
    // A frame drawn too slowly: the flip is counted late, and stamped with its real onset.
    if (s.late) std::this_thread::sleep_for(std::chrono::milliseconds(60));
    canvas->flip(s.frames);
    if (s.late) {
      EXPECT_GT(canvas->lastFailedFrames(), 0);
    }
    onsets.push_back((canvas->lastFlipTime() - data.openTime()).toMilliseconds() / 1000);
    // A marker lasts until the next onset is due, so its duration is known at the flip, before
    // that next flip happens.
    durations.push_back((canvas->nextOnsetDue() - canvas->lastFlipTime()).toMilliseconds() / 1000);
    // A count of 0 still shows one frame, hence the max; at 60 Hz three frames give about 0.05 s.
    EXPECT_NEAR(durations.back(), std::max(s.frames, 1) * canvas->getFrameDuration() / 1000, 1e-6);
  }
  ASSERT_TRUE(Markers::flush(5000));
  const auto events = dataFiles("_events.tsv");
  ASSERT_EQ(events.size(), 1u);
  // The events file takes the data file's path with its last four characters replaced.
  EXPECT_EQ(events[0], data.path().substr(0, data.path().size() - 4) + "_events.tsv");
  const auto rows = lines(readFile(events[0]));
  ASSERT_EQ(rows.size(), sent.size() + 1);
  EXPECT_EQ(rows[0], "onset\tduration\ttrial_type\tvalue\tsample");
  for (size_t i = 0; i < sent.size(); ++i) {
    SCOPED_TRACE(i);
    const auto c = cells(rows[i + 1]);
    ASSERT_EQ(c.size(), 5u);
    if (sent[i].frames >= 0) {
      // Equal to within a few units in the last place, so the file must keep nearly all the digits
      // of the value.
      EXPECT_DOUBLE_EQ(std::stod(c[0]), onsets[i]);
    } else {
      // The exact time of a direct send is not known here, so it is only bounded: not before the
      // call, and less than a second after it.
      EXPECT_GE(std::stod(c[0]), onsets[i]);
      EXPECT_LT(std::stod(c[0]), onsets[i] + 1);
    }
    EXPECT_DOUBLE_EQ(std::stod(c[1]), durations[i]);
    // A tab inside a label would split the cell, so it is written as a space; an empty label is
    // written as n/a.
    const std::string label = sent[i].label == "with\ttab" ? "with tab" : sent[i].label.empty() ? "n/a" : sent[i].label;
    EXPECT_EQ(c[2], label);
    EXPECT_EQ(c[3], std::to_string(sent[i].code));
    EXPECT_EQ(c[4], "n/a");  // no LSL outlet
  }
  data.close();
  // The sidecar describes every column and the presentation.
  const auto sidecar = nlohmann::json::parse(readFile(dataFiles("_events.json").at(0)));
  for (const char* column : {"onset", "duration", "trial_type", "value", "sample"})
    EXPECT_TRUE(sidecar.contains(column)) << column;
  EXPECT_EQ(sidecar["onset"]["Units"], "s");
  const auto& p = sidecar["StimulusPresentation"];
  EXPECT_EQ(p["SoftwareName"], "Oculomata");
  EXPECT_FALSE(p["SoftwareVersion"].get<std::string>().empty());
  EXPECT_NE(p["OperatingSystem"].get<std::string>().find("Linux"), std::string::npos);
  // rfind() from position 0 can match only at the start, so this tests for a prefix.
  EXPECT_EQ(p["Code"].get<std::string>().rfind("file:///", 0), 0u);
  EXPECT_FALSE(p.contains("SoftwareRRID"));
  const auto record = nlohmann::json::parse(readFile(data.metadataPath()));
  EXPECT_EQ(record["meta"]["events"], events[0]);
  // A marker after the data file closed goes to no events file.
  Markers::send(6);
  ASSERT_TRUE(Markers::flush(5000));
  // The file has been closed, so its number of lines must not change.
  EXPECT_EQ(lines(readFile(events[0])).size(), sent.size() + 1);
}

// How a probe ends, and what its events file must hold then.
struct ProbeEnding {
  // Passed to the probe as its last argument, and shown in the trace when a check fails.
  const char* mode;
  int count;
  // The status the probe ends with: a signal's number, or an exit status.
  bool signalled;
  int value;
};

// Runs the probe program once per ending and reads its events file afterwards. A separate process
// is needed because the endings include signals that kill it; no canvas takes part, hence a plain
// TEST.
TEST(MarkersEnding, EveryMarkerSentIsInTheEventsFileHoweverTheProgramEnds) {
  const std::vector<ProbeEnding> endings = {
      {"wait", 50, true, SIGKILL},  // killed once every row was written: each is kept
      {"term", 200, true, SIGTERM},  // the signal's ending writes what was queued first
      {"exit", 200, false, 0},       // so does exit()
  };
  for (const auto& e : endings) {
    SCOPED_TRACE(e.mode);
    char name[] = "/tmp/markers-ending-XXXXXX";
    ASSERT_NE(mkdtemp(name), nullptr);
    const std::string folder = name;
    OculomataTest::ChildProcess probe({MARKERS_PROBE, folder, std::to_string(e.count), e.mode});
    ASSERT_GT(probe.pid(), 0);
    // The probe prints this path before it sends its first marker, so it is known however the
    // probe ends.
    const std::string path = probe.line(30000);
    ASSERT_NE(path.find("_events.tsv"), std::string::npos) << path;
    if (e.signalled && e.value == SIGKILL) {
      // This line comes only after the probe's flush has succeeded. SIGKILL cannot be caught, so
      // the probe gets no chance to write anything after it.
      ASSERT_EQ(probe.line(30000), "written");
      ASSERT_EQ(kill(probe.pid(), SIGKILL), 0);
    }
    // Fetched before the file is read, so that the probe has ended and the rows are final.
    const int status = probe.status();
    if (e.signalled) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == e.value) << OculomataTest::describeStatus(status);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == e.value) << OculomataTest::describeStatus(status);
    }
    const auto rows = lines(readFile(path));
    // Fatal, because the loop below indexes every row; 50 markers need 51 lines.
    ASSERT_EQ(rows.size(), static_cast<size_t>(e.count) + 1);
    // Cell 3 is the value column, so this also proves that the rows are in sending order with none
    // missing or repeated.
    for (int i = 1; i <= e.count; ++i) EXPECT_EQ(cells(rows[static_cast<size_t>(i)]).at(3), std::to_string(i));
    EXPECT_EQ(system(("rm -rf '" + folder + "'").c_str()), 0);
  }
}

}  // namespace
