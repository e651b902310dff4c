// oculomata-audiovisual end to end on a private JACK server and a private X server: two
// trials answered and escape, and SIGTERM in a trial while its tone plays; each time the
// data file, its record and the sounds' record beside it are whole.
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "example_support.h"
#include "sound/sound_server.h"

using namespace ExampleTest;

namespace {

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The one file under home whose name ends with suffix, or "".
std::string findFile(const std::string& home, const std::string& suffix) {
  std::string found;
  for (const auto& e : std::filesystem::recursive_directory_iterator(home)) {
    const std::string p = e.path().string();
    if (p.size() >= suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0) found = p;
  }
  return found;
}

int lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

class AudiovisualTest : public ExampleProgramTest {
protected:
  void SetUp() override {
    ExampleProgramTest::SetUp();
    if (IsSkipped()) return;
    jack_ = std::make_unique<SoundTest::JackServer>(256);
    if (!jack_->ok()) GTEST_SKIP() << jack_->error();
  }
  std::unique_ptr<SoundTest::JackServer> jack_;
};

bool instructionsShown(const ScreenShot& s) {
  // The fixation square in the centre, grey.
  return s.at(512, 384).r > 100 && s.at(512, 384).r < 160;
}

TEST_F(AudiovisualTest, TwoTrialsThenEscape) {
  ProgramRun run(OCULOMATA_AUDIOVISUAL);
  ASSERT_TRUE(run.started());
  waitForScreen(instructionsShown, 20);
  pause(0.5);
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  for (int trial = 0; trial < 2; ++trial) {
    pause(1.6);  // fixation, flash, tone
    ASSERT_TRUE(VantorelTest::tapKey(trial == 0 ? "1" : "2"));
  }
  pause(1.6);
  expectEndsOnEscape(run);
  const std::string sounds = findFile(run.home(), ".sounds.csv");
  ASSERT_FALSE(sounds.empty());
  const std::string stem = sounds.substr(0, sounds.size() - 11);
  const std::string rows = readFile(stem + ".csv");
  EXPECT_EQ(lines(rows), 3) << rows;  // the header and two trials
  EXPECT_EQ(rows.find("trial,offset_ms,flash_onset_ms,sound_onset_ms,actual_offset_ms,response,rt_ms"), 0u);
  EXPECT_NE(rows.find(",same,"), std::string::npos);
  EXPECT_NE(rows.find(",different,"), std::string::npos);
  // Three tones started: two answered, the third before the escape.
  EXPECT_EQ(lines(readFile(sounds)), 4) << readFile(sounds);
  const std::string record = readFile(stem + ".json");
  EXPECT_NE(record.find("\"ending\": \"escape\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"sound_clock_drift_ppm\""), std::string::npos);
  EXPECT_FALSE(readFile(stem + ".frames.csv").empty());
}

TEST_F(AudiovisualTest, SigtermWhileATonePlays) {
  ProgramRun run(OCULOMATA_AUDIOVISUAL);
  ASSERT_TRUE(run.started());
  waitForScreen(instructionsShown, 20);
  pause(0.5);
  ASSERT_TRUE(VantorelTest::tapKey("space"));
  pause(1.6);
  ASSERT_TRUE(VantorelTest::tapKey("1"));
  pause(0.65);  // the second trial's flash and tone
  SoundTest::Recorder ear;
  ASSERT_TRUE(ear.frameworkPresent());
  ASSERT_TRUE(run.running());
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  ASSERT_TRUE(run.waitEnd(kEndSeconds + 2));
  EXPECT_EQ(run.status(), 128 + SIGTERM) << run.output();
  const std::string sounds = findFile(run.home(), ".sounds.csv");
  ASSERT_FALSE(sounds.empty());
  const std::string stem = sounds.substr(0, sounds.size() - 11);
  EXPECT_EQ(lines(readFile(stem + ".csv")), 2);  // the header and the first trial
  EXPECT_GE(lines(readFile(sounds)), 2);
  const std::string record = readFile(stem + ".json");
  EXPECT_NE(record.find("\"ending\": \"signal\""), std::string::npos) << record;
  EXPECT_NE(record.find("\"sound_log\""), std::string::npos);
  // The stream was closed: the server no longer lists the program's client.
  EXPECT_FALSE(ear.frameworkPresent());
}

}  // namespace
