// The LSL outlet against the suite's own receiver, in a network namespace with loopback
// alone (the program runs through support/netns-run): discovery by name and type, the full
// info, markers on flips stamped with the frame log's onsets, time probes, a late receiver,
// and the stream's end.
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "experiment/data_file.h"
#include "markers/markers.h"
#include "lsl_receiver.h"
#include "markers_support.h"

using namespace Oculomata;

namespace {

// Fixture for the outlet tests: it adds the network check to the shared canvas and folder, and a
// lookup that expects exactly one stream.
class LslOutletTest : public ::MarkersTest::CanvasTest {
protected:
  void SetUp() override {
    // Nothing here may reach a real network.
    const std::string outside = LslTest::outsideLoopbackNamespace();
    // A fatal failure here returns before the canvas set-up, and the test body is then not run, so
    // no query is sent.
    ASSERT_EQ(outside, "");
    CanvasTest::SetUp();
  }
  // The one stream the predicate finds.
  static LslTest::Stream find(const std::string& predicate) {
    auto found = LslTest::resolve(predicate, 1.5);
    // Not fatal, because a function that returns a value cannot use ASSERT. With nothing found the
    // caller gets an empty Stream, whose fields are all "".
    EXPECT_EQ(found.size(), 1u) << predicate;
    return found.empty() ? LslTest::Stream() : found[0];
  }
};

// Ticks are nanoseconds; the result compares directly with LSL timestamps.
double seconds(Clock t) { return static_cast<double>(t.ticks) / 1e9; }

// Finds one outlet by two different predicates, checks that an unmatched name finds nothing, then
// compares the short info with the full info.
TEST_F(LslOutletTest, FoundByNameAndByTypeWithItsInfo) {
  Markers::openLsl("OddballTest", "Markers", "odd-1");
  const LslTest::Stream byName = find("session_id='default' and name='OddballTest'");
  const LslTest::Stream byType = find("session_id='default' and type='Markers'");
  EXPECT_EQ(byName.field("uid"), byType.field("uid"));
  EXPECT_TRUE(LslTest::resolve("session_id='default' and name='Another'", 1.0).empty());
  // The watchdog's query, with the count compared as text.
  find("channel_count='1' and name='OddballTest' and type='Markers' and source_id='odd-1' and channel_format='int32'");
  EXPECT_EQ(byName.field("channel_format"), "int32");
  EXPECT_EQ(byName.field("nominal_srate"), "0.000000000000000");
  EXPECT_EQ(byName.field("version"), "1.100000000000000");
  EXPECT_EQ(byName.field("source_id"), "odd-1");
  // Empty, so resolve() takes the address from the reply's sender.
  EXPECT_EQ(byName.field("v4address"), "");
  const double created = std::stod(byName.field("created_at"));
  EXPECT_GT(created, 0);
  // The creation time is on the monotonic clock, so it cannot lie after the present reading.
  EXPECT_LE(created, MarkersTest::nowSeconds());
  EXPECT_EQ(byName.xml.find("<desc />"), byName.xml.rfind("<desc"));
  // The copy keeps the address and swaps the XML, so field() can read the full info.
  LslTest::Stream full = byName;
  full.xml = LslTest::fullInfo(byName);
  EXPECT_EQ(full.field("uid"), byName.field("uid"));
  EXPECT_EQ(full.field("software"), "Oculomata");
  EXPECT_FALSE(full.field("version").empty());
  EXPECT_EQ(full.field("participant"), "anonymous");
  EXPECT_EQ(full.field("number"), "1");
}

// Follows 200 markers from flip to receiver and compares each timestamp with the onset that the
// frame log gives for the same flip. The inlet opens before the first flip, as a receiver gets
// only what is sent after it joined.
TEST_F(LslOutletTest, MarkersOnFlipsArriveInOrderStampedWithTheFrameLogsOnsets) {
  Markers::openLsl("Flips");
  LslTest::Inlet inlet;
  std::string why;
  ASSERT_TRUE(inlet.open(find("name='Flips'"), why)) << why;
  canvas->recordFrames(true);
  std::vector<unsigned long> frames;
  for (int i = 0; i < 200; ++i) {
    Markers::onFlip(1000 + i);
    canvas->flip();
    // The count after the flip is the key that finds this flip's row in the log.
    frames.push_back(canvas->flipCount());
  }
  canvas->recordFrames(false);
  const std::string log = folder() + "/frames.csv";
  canvas->saveFrameLog(log);
  // frame,periods,onset_ms,... : the onsets by frame number, on the framework's clock.
  std::map<unsigned long, double> onsets;
  std::istringstream rows(MarkersTest::readFile(log));
  std::string row;
  // Skips the column names.
  std::getline(rows, row);
  while (std::getline(rows, row)) {
    unsigned long frame = 0;
    int periods = 0;
    double onsetMs = 0;
    // The log counts milliseconds from the canvas's opening, so that time is added: opened at 100
    // s, an onset of 250 ms becomes 100.25 s.
    if (std::sscanf(row.c_str(), "%lu,%d,%lf", &frame, &periods, &onsetMs) == 3)
      onsets[frame] = seconds(canvas->openTime()) + onsetMs / 1000;
  }
  for (int i = 0; i < 200; ++i) {
    SCOPED_TRACE(i);
    LslTest::Sample s;
    ASSERT_TRUE(inlet.read(s, 5));
    EXPECT_EQ(s.value, 1000 + i);
    // Checked first, because the map's operator[] would quietly add a zero onset for a missing
    // frame.
    ASSERT_EQ(onsets.count(frames[static_cast<size_t>(i)]), 1u);
    // The onset went through decimal text, hence a tolerance of a microsecond.
    EXPECT_NEAR(s.timestamp, onsets[frames[static_cast<size_t>(i)]], 1e-6);
  }
}

TEST_F(LslOutletTest, TimeProbesAreAnsweredOnTheSameClock) {
  Markers::openLsl("Probed");
  const LslTest::Stream s = find("name='Probed'");
  // A new wave number each time lets probeTime() reject a reply that belongs to another probe.
  for (int wave = 1; wave <= 8; ++wave) {
    SCOPED_TRACE(wave);
    double t0, t1, t2, t3;
    ASSERT_TRUE(LslTest::probeTime(s, wave, t0, t1, t2, t3));
    // One machine, one clock: the outlet's stamps lie between the probe's.
    EXPECT_LE(t0, t1);
    EXPECT_LE(t1, t2);
    EXPECT_LE(t2, t3);
  }
}

// Sends five markers with no receiver, then connects and expects only the two sent afterwards. The
// string format lets the labels tell them apart.
TEST_F(LslOutletTest, ALateReceiverGetsOnlyTheLaterMarkers) {
  Markers::openLsl("Late", "Markers", "", Markers::LSL_STRING);
  const LslTest::Stream s = find("name='Late'");
  EXPECT_EQ(s.field("channel_format"), "string");
  for (int i = 1; i <= 5; ++i) {
    Markers::onFlip(i, "before " + std::to_string(i));
    canvas->flip();
  }
  // Without this wait the first five could still be queued when the inlet joins, and might reach
  // it.
  ASSERT_TRUE(Markers::flush(5000));
  LslTest::Inlet inlet;
  std::string why;
  ASSERT_TRUE(inlet.open(s, why)) << why;
  Markers::send(6, "after");
  Markers::send(7);  // no label: the code's digits
  LslTest::Sample a, b, none;
  ASSERT_TRUE(inlet.read(a, 5));
  ASSERT_TRUE(inlet.read(b, 5));
  EXPECT_EQ(a.text, "after");
  EXPECT_EQ(b.text, "7");
  // A timeout, not an end: the read fails while ended() stays false.
  EXPECT_FALSE(inlet.read(none, 0.2));
  EXPECT_FALSE(inlet.ended());
}

// Closes the outlet right after two sends, without a flush: both markers must still arrive before
// the stream ends.
TEST_F(LslOutletTest, ClosingTheOutletEndsAReadersStreamCleanly) {
  Markers::openLsl("Closing");
  LslTest::Inlet inlet;
  std::string why;
  ASSERT_TRUE(inlet.open(find("name='Closing'"), why)) << why;
  Markers::send(1);
  Markers::send(2);
  Markers::close();
  LslTest::Sample s;
  ASSERT_TRUE(inlet.read(s, 5));
  EXPECT_EQ(s.value, 1);
  ASSERT_TRUE(inlet.read(s, 5));
  EXPECT_EQ(s.value, 2);
  EXPECT_FALSE(inlet.read(s, 5));
  // Shows that the read failed because the connection closed, not because five seconds passed.
  EXPECT_TRUE(inlet.ended());
  EXPECT_TRUE(LslTest::resolve("name='Closing'", 1.0).empty());
}

// With an LSL outlet open, the fifth column of an events row holds the marker's place in the
// stream, counted from 0: codes 10, 11 and 12 get 0, 1 and 2.
TEST_F(LslOutletTest, TheEventsFileGivesEachMarkersSampleNumber) {
  Markers::openLsl("Numbered");
  {
    DataFile data("numbered", {"trial"});
    for (int i = 0; i < 3; ++i) Markers::send(10 + i);
    ASSERT_TRUE(Markers::flush(5000));
    const auto rows = MarkersTest::lines(MarkersTest::readFile(dataFiles("_events.tsv").at(0)));
    // The column names and three markers.
    ASSERT_EQ(rows.size(), 4u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(MarkersTest::cells(rows[static_cast<size_t>(i) + 1]).at(4), std::to_string(i));
  }
}

}  // namespace
