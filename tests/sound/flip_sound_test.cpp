// playOnFlip on a canvas of the test's own virtual X server: each sound starts at its flip's
// onset, as the frame log records it, plus the offset; the data file's closing writes the
// sounds beside the frame log and the stream's drift in the record.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "canvas/canvas.h"
#include "core/color.h"
#include "experiment/data_file.h"
#include "sound/audio.h"
#include "sound/sound.h"
#include "sound_server.h"
#include "support/gl_drivers.h"
#include "support/virtual_x.h"

using namespace Oculomata;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(FlipSoundTest, OnsetsFollowTheFrameLogPlusTheOffset) {
  SoundTest::JackServer jack(256);
  if (!jack.ok()) GTEST_SKIP() << jack.error();
  OculomataTest::VirtualX x;
  if (!x.ok()) GTEST_SKIP() << x.error();
  char folder[] = "/tmp/oculomata-flip-sound-XXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string kept = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  {
    Audio::open();
    Canvas canvas(Canvas::FULLSCREEN);
    OculomataTest::holdGlDrivers();  // so the leak check can name the driver's blocks
    canvas.recordFrames(true);
    DataFile data("flip", {"trial"});
    // Offsets from the output latency plus a period up: the sound follows the real onset
    // even when the flip comes late.
    const double offsets[] = {20, 35.5, 50, 80, 120};
    Sound beep(std::vector<float>(480, 0.25f), 48000, 1);
    for (double offset : offsets) {
      for (int i = 0; i < 3; ++i) canvas.flip();
      beep.playOnFlip(offset);
      canvas.clear(Color::white, Canvas::BACK);
      canvas.flip();
      const Clock flipOnset = canvas.lastFlipTime();
      for (int i = 0; i < 20 && !beep.hasStarted(); ++i) canvas.flip();
      ASSERT_TRUE(beep.hasStarted()) << offset;
      const double ms = (beep.onset() - flipOnset).toMilliseconds();
      EXPECT_NEAR(ms, offset, 0.1) << "offset " << offset;
      data.set("trial", static_cast<int>(offset)).commit();
      while (beep.isPlaying()) canvas.flip();
    }
    data.close();
    // The record of sounds beside the frame log: one row per sound, the difference small.
    const std::string stem = data.path().substr(0, data.path().size() - 4);
    const std::string sounds = readFile(stem + ".sounds.csv");
    std::istringstream lines(sounds);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "sound,how,requested_ms,onset_ms,difference_ms\r");
    int rows = 0;
    while (std::getline(lines, line)) {
      ++rows;
      EXPECT_EQ(line.rfind("samples,flip,", 0), 0u) << line;
      const double difference = std::stod(line.substr(line.find_last_of(',') + 1));
      EXPECT_LE(std::abs(difference), 0.1) << line;
    }
    EXPECT_EQ(rows, 5);
    const std::string record = readFile(stem + ".json");
    for (const char* key : {"\"sound_clock_drift_ppm\"", "\"sound_log\"", "\"sound_latency_frames\"", "\"sound_device\": \"system\""})
      EXPECT_NE(record.find(key), std::string::npos) << key;
    Audio::close();
  }
  std::filesystem::current_path(kept);
  std::filesystem::remove_all(folder);
}

}  // namespace
