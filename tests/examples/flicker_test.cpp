// oculomata-flicker end to end: the square's state in every screen picture matches the
// number of frames asked before it, read from the frame-rate readout, so the square
// alternates with the period asked for; the console changes the period and the colours.
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "example_support.h"

using namespace ExampleTest;

namespace {

// The readout on a 1024-pixel screen: numbers right-aligned in the segment font, the last
// character's cell beginning at x 1000, cells 12 pixels apart, standing on lines 21 (missed
// periods) and 43 (all periods).
constexpr int kLastCell = 1000;
constexpr int kMissedLine = 21, kPeriodsLine = 43;

// One sample pixel inside each of the seven segments, relative to the glyph's origin on
// its bottom line: top, upper left, upper right, middle, lower left, lower right, bottom.
constexpr int kSegmentSample[7][2] = {{4, -16}, {0, -12}, {8, -12}, {4, -8}, {0, -4}, {8, -4}, {4, 0}};
// The digits' segment masks (bit s: segment s).
constexpr int kDigitMask[10] = {0x77, 0x24, 0x5d, 0x6d, 0x2e, 0x6b, 0x7b, 0x27, 0x7f, 0x2f};

bool lit(const Rgb& p) { return std::max({p.r, p.g, p.b}) >= 160; }

// The whole number standing on line y of the readout, or nothing when a cell is not a digit.
std::optional<long> readNumber(const ScreenShot& s, int y) {
  long value = 0, scale = 1;
  int digits = 0;
  for (int cell = kLastCell; cell >= 924; cell -= 12) {
    int mask = 0;
    for (int seg = 0; seg < 7; ++seg)
      if (lit(s.at(cell + kSegmentSample[seg][0], y + kSegmentSample[seg][1]))) mask |= 1 << seg;
    if (mask == 0) break;
    const int* found = std::find(kDigitMask, kDigitMask + 10, mask);
    if (found == kDigitMask + 10) return std::nullopt;
    value += scale * (found - kDigitMask);
    scale *= 10;
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  return value;
}

// What one picture shows: the frames asked before its flip, and the square's colour.
struct Frame {
  long asked = -1;
  Rgb square;
};

std::optional<Frame> readFrame(const ScreenShot& s) {
  const auto missed = readNumber(s, kMissedLine);
  const auto periods = readNumber(s, kPeriodsLine);
  if (!missed || !periods || *periods < *missed) return std::nullopt;
  // The square, 200 pixels centred on the screen, has one colour.
  const Rgb centre = s.at(512, 384);
  for (auto [x, y] : {std::pair{413, 285}, {611, 285}, {413, 483}, {611, 483}})
    if (!(s.at(x, y) == centre)) return std::nullopt;
  return Frame{*periods - *missed, centre};
}

// Takes pictures until both phases have been seen `each` times: every picture's frame count
// must be a multiple of the cycle (square on) or that plus the on frames (square off).
void expectAlternation(int cycle, int onFrames, const Rgb& on, const Rgb& off, int each) {
  int onSeen = 0, offSeen = 0, pictures = 0;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
  while ((onSeen < each || offSeen < each) && std::chrono::steady_clock::now() < until) {
    const ScreenShot s = VantorelTest::grabScreen();
    const auto frame = readFrame(s);
    if (!frame) continue;
    ++pictures;
    const long phase = frame->asked % cycle;
    if (phase == 0) {
      EXPECT_TRUE(frame->square == on) << "frame " << frame->asked << " should show the on colour";
      ++onSeen;
    } else if (phase == onFrames) {
      EXPECT_TRUE(frame->square == off) << "frame " << frame->asked << " should show the off colour";
      ++offSeen;
    } else {
      ADD_FAILURE() << "a flip after " << frame->asked << " frames, which is neither a cycle of "
                    << cycle << " nor " << onFrames << " frames into one";
    }
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_GE(onSeen, each) << pictures << " pictures";
  EXPECT_GE(offSeen, each) << pictures << " pictures";
}

using FlickerTest = ExampleProgramTest;

TEST_F(FlickerTest, SquareAlternatesWithTheAskedPeriodAndFollowsTheConsole) {
  const Rgb white{255, 255, 255}, black{0, 0, 0};
  ProgramRun run(OCULOMATA_FLICKER);
  ASSERT_TRUE(run.started());
  ASSERT_TRUE(waitForScreen([](const ScreenShot& s) { return readFrame(s).has_value(); }, 20).ok());
  ASSERT_TRUE(readFrame(VantorelTest::grabScreen()).has_value()) << run.output();

  // 7.5 Hz at 60 Hz: 8 frames a cycle, 4 on (white) and 4 off (black).
  expectAlternation(8, 4, white, black, 3);

  // Left lowers the frequency to 7 Hz: 60 / 7 rounds to 9 frames, 4.5 on rounds to 5. The
  // readout restarts with a new setting: wait until its count has gone down.
  const auto before = readFrame(waitForScreen([](const ScreenShot& s) { return readFrame(s).has_value(); }, 10));
  ASSERT_TRUE(before.has_value());
  ASSERT_TRUE(VantorelTest::tapKey("Left"));
  const auto restarted = readFrame(waitForScreen(
      [&](const ScreenShot& s) {
        const auto f = readFrame(s);
        return f && f->asked < before->asked;
      },
      15));
  ASSERT_TRUE(restarted && restarted->asked < before->asked);
  pause(0.2);
  expectAlternation(9, 5, white, black, 3);

  // The third item, the on colour, one step up: grey.
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Down"));
  pause(0.3);
  ASSERT_TRUE(VantorelTest::tapKey("Right"));
  const auto greyFrame = readFrame(waitForScreen(
      [&](const ScreenShot& s) {
        const auto f = readFrame(s);
        return f && f->asked % 9 == 0 && !(f->square == white) && !(f->square == black);
      },
      15));
  ASSERT_TRUE(greyFrame.has_value());
  // Color::gray, half of each channel (127 or 128, as the renderer rounds).
  const Rgb grey = greyFrame->square;
  EXPECT_TRUE(grey.r == grey.g && grey.g == grey.b && std::abs(grey.r - 128) <= 1) << grey.r;
  expectAlternation(9, 5, grey, black, 2);

  expectEndsOnEscape(run);
}

}  // namespace
