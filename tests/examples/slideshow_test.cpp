// oculomata-slideshow end to end: on a fresh home it paints its pictures into the user
// area, shows them in turn exactly as the PNG files hold them with the progress bar in the
// gaps, and (read from the frame log) keeps each picture up for its frame count.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "example_support.h"
#include "image/image.h"

using namespace ExampleTest;

namespace {

constexpr int kPictures = 4;
constexpr int kPictureFrames = 60;  // the example's default
// The program looks at escape between pictures: one picture and one gap, 90 frames, with
// room for a slow first progress bar.
constexpr double kStepSeconds = 3.0;
// The pictures are 480 x 360, centred on the 1024 x 768 screen.
constexpr int kLeft = 272, kTop = 204, kWidth = 480, kHeight = 360;
// The progress bar: 400 x 12 centred on x 512, y 668.
constexpr int kBarLeft = 312, kBarTop = 662, kBarRight = 711, kBarBottom = 673;

struct Picture {
  int width = 0, height = 0;
  std::vector<Rgb> pixels;
};

// A picture as its PNG file holds it, read with the framework's own loader.
Picture readPicture(const std::string& path) {
  Oculomata::Image image;
  image.load(path);
  Picture p;
  p.width = static_cast<int>(image.getWidth());
  p.height = static_cast<int>(image.getHeight());
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const Oculomata::Color c = image.getPix(x, y);
      p.pixels.push_back({static_cast<int>(c.r * 255 + 0.5), static_cast<int>(c.g * 255 + 0.5),
                          static_cast<int>(c.b * 255 + 0.5)});
    }
  }
  return p;
}

// The picture the screen shows, or -1.
int pictureShown(const ScreenShot& s, const std::vector<Picture>& pictures) {
  for (size_t k = 0; k < pictures.size(); ++k) {
    const Picture& p = pictures[k];
    bool same = true;
    for (int y = 0; y < p.height && same; y += 7)
      for (int x = 0; x < p.width && same; x += 5)
        same = s.at(kLeft + x, kTop + y) == p.pixels[static_cast<size_t>(y) * p.width + x];
    if (same) return static_cast<int>(k);
  }
  return -1;
}

bool screenBlankInside(const ScreenShot& s) {
  return s.brightest(kLeft, kTop, kLeft + kWidth - 1, kTop + kHeight - 1) == 0;
}

bool barShown(const ScreenShot& s) {
  // The bar's background is a dark grey; its fill a light blue.
  const Rgb& p = s.at(kBarRight - 1, kBarTop + 5);
  const Rgb& q = s.at(kBarLeft + 1, kBarTop + 5);
  return p.r > 0 && q.r > 0 && s.at(kBarLeft - 2, kBarTop + 5) == Rgb{} &&
         s.at(kBarRight + 3, kBarTop + 5) == Rgb{} && s.at(kBarLeft + 1, kBarBottom + 2) == Rgb{};
}

// A folder of the test's own for the frame log, removed at the end.
struct TemporaryFolder {
  std::string path;
  TemporaryFolder() {
    char pattern[] = "/tmp/slideshow-log-XXXXXX";
    if (mkdtemp(pattern)) path = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

struct Row {
  unsigned long frame = 0;
  int periods = 0;
  double onset = 0, interval = 0;
  int failed = 0;
};

// The frame log's rows; false when the header is not the frame log's.
bool readLog(const std::string& path, std::vector<Row>& rows) {
  std::ifstream in(path);
  std::string line;
  if (!std::getline(in, line) || line != "frame,periods,onset_ms,interval_ms,failed") return false;
  while (std::getline(in, line)) {
    Row r;
    if (std::sscanf(line.c_str(), "%lu,%d,%lf,%lf,%d", &r.frame, &r.periods, &r.onset, &r.interval,
                    &r.failed) != 5)
      return false;
    rows.push_back(r);
  }
  return true;
}

// Waits for the first picture, reads the painted files back, then watches the screen until
// `count` pictures have followed one another (and, when bars are counted, one gap has shown
// the bar: the bar first shows some way into a gap, and on a busy machine a grab can take
// most of a gap). Returns the pictures in the order seen.
std::vector<int> watchPictures(ProgramRun& run, size_t count, int* gaps = nullptr, int* bars = nullptr) {
  const std::string folder = run.home() + "/Documents/Oculomata/slideshow/";
  std::vector<int> seen;
  // The first picture on screen means the files are all written.
  const ScreenShot first = waitForScreen(
      [](const ScreenShot& s) { return s.brightest(kLeft, kTop, kLeft + 40, kTop + 40) > 0; }, 20);
  if (first.brightest(kLeft, kTop, kLeft + 40, kTop + 40) == 0) {
    ADD_FAILURE() << "no picture on screen; " << run.output();
    return seen;
  }
  std::vector<Picture> pictures;
  for (int k = 1; k <= kPictures; ++k) {
    pictures.push_back(readPicture(folder + "picture-" + std::to_string(k) + ".png"));
    EXPECT_EQ(pictures.back().width, kWidth);
    EXPECT_EQ(pictures.back().height, kHeight);
  }
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while ((seen.size() < count || (bars && *bars == 0)) && std::chrono::steady_clock::now() < until) {
    const ScreenShot s = VantorelTest::grabScreen();
    const int k = pictureShown(s, pictures);
    if (k >= 0 && (seen.empty() || seen.back() != k)) seen.push_back(k);
    if (k < 0 && screenBlankInside(s)) {
      if (gaps) ++*gaps;
      if (bars && barShown(s)) ++*bars;
    }
  }
  return seen;
}

using SlideshowTest = ExampleProgramTest;

TEST_F(SlideshowTest, PaintsItsPicturesThenShowsThemInTurnWithTheBarBetween) {
  ProgramRun run(OCULOMATA_SLIDESHOW);
  ASSERT_TRUE(run.started());
  // Pictures come exactly as their files hold them, in turn, with blank gaps between in
  // which the progress bar fills up.
  int gaps = 0, bars = 0;
  const std::vector<int> seen = watchPictures(run, 3, &gaps, &bars);
  ASSERT_GE(seen.size(), 3u);
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_EQ(seen[i], (seen[i - 1] + 1) % kPictures);
  EXPECT_GT(bars, 0) << "no progress bar seen in " << gaps << " pictures of gaps";
  expectEndsOnEscape(run, kStepSeconds);
}

TEST_F(SlideshowTest, EachPictureStaysForItsFrameCountInTheFrameLog) {
  TemporaryFolder logFolder;
  ASSERT_FALSE(logFolder.path.empty());
  const std::string logPath = logFolder.path + "/frames.csv";
  ProgramRun run(OCULOMATA_SLIDESHOW, {{"OCULOMATA_FRAME_LOG", logPath}});
  ASSERT_TRUE(run.started());
  ASSERT_GE(watchPictures(run, 4).size(), 4u);
  expectEndsOnEscape(run, kStepSeconds);

  // The frame log the program wrote when its canvas closed: one row per flip.
  if (!std::filesystem::exists(logPath))
    GTEST_SKIP() << "no frame log at " << logPath
                 << ": this build has no OCULOMATA_FRAME_LOG, so the frame counts were not checked";
  std::vector<Row> rows;
  ASSERT_TRUE(readLog(logPath, rows)) << "not a frame log: " << logPath;
  // From the first picture on, pictures (60 periods) and blank gaps (one flip of 1)
  // alternate; the span from a picture's onset to the next onset is its time on screen.
  const double T = 1000.0 / 60;
  size_t first = 0;
  while (first < rows.size() && rows[first].periods != kPictureFrames) ++first;
  int checked = 0;
  for (size_t i = first; i + 1 < rows.size(); i += 2) {
    ASSERT_EQ(rows[i].periods, kPictureFrames) << "row " << rows[i].frame;
    ASSERT_EQ(rows[i + 1].periods, 1) << "row " << rows[i + 1].frame;
    const double span = rows[i + 1].interval;
    const long periods = std::lround(span / T);
    // Never shorter than its frame count; longer only when the log counts a missed period
    // in the picture's flip or in the gap's flip that ended it.
    EXPECT_GE(periods, kPictureFrames) << "picture of row " << rows[i].frame << ": " << span << " ms";
    if (periods > kPictureFrames) {
      EXPECT_GT(rows[i].failed + rows[i + 1].failed, 0)
          << "picture of row " << rows[i].frame << " stayed " << periods << " periods, none counted as missed";
    }
    ++checked;
  }
  EXPECT_GE(checked, 3) << rows.size() << " rows";
}

}  // namespace
