// Sound on a private JACK server with the dummy driver, heard by a recording client of the
// test's own: scheduled clicks land on their sample, onsets agree with the schedule, sounds
// mix and clip, files load and resample, and faults are clear errors.
#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <random>
#include <thread>

#include "core/exception.h"
#include <filesystem>
#include <functional>
#include "sound/audio.h"
#include "sound/sound.h"
#include "sound_server.h"
#include "wave/wave.h"

using namespace Oculomata;
using SoundTest::JackServer;
using SoundTest::Recorder;

namespace {

constexpr int kRate = 48000;
constexpr double kSampleNs = 1e9 / kRate;

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

// Waits until pred holds, for at most seconds.
template <class Pred>
bool waitFor(Pred pred, double seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > until) return false;
    sleepMs(2);
  }
  return true;
}

// The title and message of the SOUND ERROR that f throws, or "" when it throws none.
template <class F>
std::string soundError(F f) {
  try {
    f();
  } catch (const Exception& e) {
    return e.title() == "SOUND ERROR" ? e.message() : "wrong title: " + e.to_s();
  }
  return "";
}

// A fresh folder, removed with its contents.
struct TempFolder {
  TempFolder() {
    char name[] = "/tmp/oculomata-sound-XXXXXX";
    path_ = mkdtemp(name);
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }
  std::string path_;
};

JackServer* server = nullptr;

class SoundTestBase : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!server) server = new JackServer(256);
  }
  void SetUp() override {
    if (!server->ok()) GTEST_SKIP() << server->error();
    const std::string error = soundError([] { Audio::open(); });
    ASSERT_EQ(error, "");
    recorder_ = std::make_unique<Recorder>();
    ASSERT_TRUE(recorder_->ok());
    ASSERT_TRUE(recorder_->listen(1));
    sleepMs(50);
  }
  void TearDown() override {
    recorder_.reset();
    Audio::close();
  }
  // A time on the framework's clock ms from now.
  static Clock inMs(double ms) { return Clock() + Clock::fromMilliseconds(ms); }
  std::unique_ptr<Recorder> recorder_;
};

class ClickTest : public SoundTestBase, public ::testing::WithParamInterface<int> {};

// 1,000 single-sample clicks at random times (so at random places inside the blocks): each
// one is heard alone at the sample whose output time, by the device's stamps, is the time
// asked for (within a sample), and onset() says the same. A time that falls where the
// device played nothing (a cycle the server skipped after an xrun, which a loaded machine
// can cause) has no sample: such a click starts at the first sample after the gap.
TEST_P(ClickTest, EachClickLandsOnItsSample) {
  Audio::Settings settings;
  settings.period = GetParam();
  Audio::open(settings);
  ASSERT_EQ(Audio::period(), GetParam());
  recorder_ = std::make_unique<Recorder>();
  ASSERT_TRUE(recorder_->listen(1));
  sleepMs(100);
  const int latency = recorder_->playbackLatency();
  ASSERT_TRUE(waitFor([&] { return Audio::latencyFrames() == latency; }, 2)) << Audio::latencyFrames() << " " << latency;

  constexpr int kClicks = 1000;
  std::mt19937 random(12345u + GetParam());
  std::uniform_real_distribution<double> jitter(0.0, 3.0);
  std::vector<std::unique_ptr<Sound>> clicks;
  std::vector<Clock> asked;
  const Clock start = inMs(200);
  for (int i = 0; i < kClicks; ++i) {
    clicks.push_back(std::make_unique<Sound>(std::vector<float>{0.5f}, kRate, 1));
    asked.push_back(start + Clock::fromMilliseconds(4.0 * i + jitter(random)));
    clicks.back()->playAt(asked.back());
  }
  ASSERT_TRUE(waitFor([&] { return !clicks.back()->isPlaying(); }, 10.0));
  sleepMs(30);
  const auto hits = recorder_->hits();
  ASSERT_EQ(hits.size(), static_cast<size_t>(kClicks));
  double worst = 0, worstOnset = 0;
  int inGaps = 0;
  for (int i = 0; i < kClicks; ++i) {
    EXPECT_EQ(hits[i].value, 0.5f);
    const double heard = recorder_->outputNs(hits[i].frame, latency);
    ASSERT_FALSE(std::isnan(heard)) << "click " << i;
    const double target = static_cast<double>(asked[i].ticks);
    const double onset = static_cast<double>(clicks[i]->onset().ticks);
    if (std::abs(heard - target) > kSampleNs) {
      const double gapStart = recorder_->gapBefore(hits[i].frame, latency);
      if (!std::isnan(gapStart) && target >= gapStart - kSampleNs && target < heard) {
        ++inGaps;
        EXPECT_NEAR(onset, heard, kSampleNs) << "click " << i << " after a gap";
        continue;
      }
    }
    worst = std::max(worst, std::abs(heard - target));
    worstOnset = std::max(worstOnset, std::abs(onset - target));
  }
  EXPECT_LE(worst, kSampleNs) << "the worst click is " << worst / kSampleNs << " samples off";
  EXPECT_LT(inGaps, kClicks / 20) << "clicks in gaps of the device's timing";
  if (inGaps) std::printf("%d of %d clicks fell in gaps after xruns\n", inGaps, kClicks);
  EXPECT_LE(worstOnset, kSampleNs) << "the worst onset is " << worstOnset / kSampleNs << " samples off";
  // The record has every click, the time asked for and the onset.
  const auto log = Audio::log();
  ASSERT_GE(log.size(), static_cast<size_t>(kClicks));
  const auto& last = log.back();
  EXPECT_EQ(last.how, "at");
  EXPECT_EQ(last.requested, asked.back());
  EXPECT_EQ(last.onset, clicks.back()->onset());
  EXPECT_LE(std::abs(last.differenceMs), kSampleNs / 1e6);
}

INSTANTIATE_TEST_SUITE_P(Periods, ClickTest, ::testing::Values(256, 1024));

using MixTest = SoundTestBase;

// Sounds at once are summed with their volumes and clipped; loops repeat; stop() ends one.
TEST_F(MixTest, SumVolumeClipLoopAndStop) {
  const struct {
    float a, b;
    double volumeB;
    float heard;
  } cases[] = {{0.25f, 0.5f, 0.5, 0.5f}, {0.8f, 0.8f, 1.0, 1.0f}, {-0.75f, -0.5f, 1.0, -1.0f}, {0.5f, 0.5f, 0.0, 0.5f}};
  for (const auto& c : cases) {
    recorder_->clear();
    Sound a(std::vector<float>(100, c.a), kRate, 1), b(std::vector<float>(100, c.b), kRate, 1);
    b.setVolume(c.volumeB);
    const Clock when = inMs(60);
    a.playAt(when);
    b.playAt(when);
    ASSERT_TRUE(waitFor([&] { return !a.isPlaying() && !b.isPlaying(); }, 2));
    sleepMs(30);
    const auto hits = recorder_->hits();
    ASSERT_EQ(hits.size(), 100u) << c.a << " + " << c.b;
    for (const auto& h : hits) ASSERT_EQ(h.value, c.heard) << c.a << " + " << c.volumeB << " * " << c.b;
    EXPECT_EQ(hits.back().frame - hits.front().frame, 99);
  }
  // Three plays of ten frames, one after the other.
  recorder_->clear();
  Sound looped(std::vector<float>(10, 0.25f), kRate, 1);
  looped.setLoops(2);
  looped.play();
  ASSERT_TRUE(waitFor([&] { return !looped.isPlaying(); }, 2));
  sleepMs(30);
  auto hits = recorder_->hits();
  ASSERT_EQ(hits.size(), 30u);
  EXPECT_EQ(hits.back().frame - hits.front().frame, 29);
  // For ever until stopped.
  Sound forever(std::vector<float>(10, 0.25f), kRate, 1);
  forever.setLoops(-1);
  forever.play();
  sleepMs(100);
  EXPECT_TRUE(forever.isPlaying());
  forever.stop();
  EXPECT_FALSE(forever.isPlaying());
  sleepMs(50);
  recorder_->clear();
  sleepMs(50);
  EXPECT_TRUE(recorder_->hits().empty());
}

// play() starts at the next block: its onset is after the call, within a period and the
// latency (plus a period of scheduling slack), and the sound is heard there.
TEST_F(MixTest, PlayStartsAtTheNextBlock) {
  Sound s(std::vector<float>{0.5f}, kRate, 1);
  const Clock called;
  s.play();
  ASSERT_TRUE(waitFor([&] { return s.hasStarted(); }, 2));
  const double latencyNs = (s.onset() - called).toMilliseconds() * 1e6;
  EXPECT_GT(latencyNs, 0);
  EXPECT_LT(latencyNs, (3.0 * Audio::period() + Audio::latencyFrames()) * kSampleNs);
  sleepMs(60);
  const auto hits = recorder_->hits();
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_NEAR(recorder_->outputNs(hits[0].frame, Audio::latencyFrames()), static_cast<double>(s.onset().ticks), kSampleNs);
  EXPECT_EQ(Audio::log().back().how, "play");
}

using FileTest = SoundTestBase;

std::string writeSoundFile(const std::string& path, int format, int rate, int frames, double hz) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = format;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return sf_strerror(nullptr);
  std::vector<float> s(frames);
  for (int i = 0; i < frames; ++i) s[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * hz * i / rate));
  sf_writef_float(f, s.data(), frames);
  sf_close(f);
  return "";
}

// WAV and FLAC load; a file at another rate is resampled to the stream's; a wave is sampled.
TEST_F(FileTest, FilesLoadAndResample) {
  TempFolder folder;
  const struct {
    const char* name;
    int format, rate;
  } files[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 48000},
               {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 48000},
               {"slow.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 24000},
               {"fast.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_24, 96000}};
  for (const auto& f : files) {
    const std::string path = folder.path() + "/" + f.name;
    const int frames = f.rate / 10;  // 0.1 s
    ASSERT_EQ(writeSoundFile(path, f.format, f.rate, frames, 1000.0), "");
    Sound s(path);
    EXPECT_EQ(s.name(), f.name);
    EXPECT_NEAR(s.frames(), 4800, 1) << f.name;
    EXPECT_NEAR(s.duration(), 0.1, 1e-4) << f.name;
    recorder_->clear();
    s.play();
    ASSERT_TRUE(waitFor([&] { return !s.isPlaying(); }, 2));
    sleepMs(30);
    float peak = 0;
    for (const auto& h : recorder_->hits()) peak = std::max(peak, std::abs(h.value));
    EXPECT_NEAR(peak, 0.5f, 0.02f) << f.name;
  }
  // A 1 kHz sine sampled from a Wave for 10 ms.
  Waveform::SIN sine(0.001, 0.5, Angle());
  Sound tone(sine, 0.01, 2);
  EXPECT_EQ(tone.frames(), 480);
  EXPECT_EQ(tone.channels(), 2);
  // Samples at another rate are resampled too.
  Sound half(std::vector<float>(2400, 0.1f), 24000, 1);
  EXPECT_NEAR(half.frames(), 4800, 1);
}

// Every fault is a SOUND ERROR that says what is wrong.
TEST_F(FileTest, FaultsAreClearErrors) {
  TempFolder folder;
  const std::string garbage = folder.path() + "/garbage.wav", text = folder.path() + "/notes.xyz";
  std::ofstream(garbage) << "RIFF\x10\0\0\0WAVEjunkjunkjunk";
  std::ofstream(text) << "not a sound at all\n";
  const struct {
    const char* what;
    std::function<void()> call;
    const char* says;
  } cases[] = {
      {"missing file", [&] { Sound s(folder.path() + "/none.wav"); }, "cannot read"},
      {"bad file", [&] { Sound s(garbage); }, "garbage.wav"},
      {"unknown format", [&] { Sound s(text); }, "notes.xyz"},
      {"no samples", [] { Sound s(std::vector<float>{}, kRate, 1); }, "at least one sample"},
      {"part of a frame", [] { Sound s(std::vector<float>(3), kRate, 2); }, "whole number of frames"},
      {"not a number", [] { Sound s(std::vector<float>{0.f, NAN}, kRate, 1); }, "not a finite number"},
      {"rate", [] { Sound s(std::vector<float>{0.f}, 0, 1); }, "rate must be positive"},
      {"volume", [] { Sound s(std::vector<float>{0.f}, kRate, 1); s.setVolume(-1); }, "volume"},
      {"loops", [] { Sound s(std::vector<float>{0.f}, kRate, 1); s.setLoops(-2); }, "loops"},
      {"onset before start", [] { Sound s(std::vector<float>{0.f}, kRate, 1); s.onset(); }, "has not started"},
      {"unknown output", [] { Audio::Settings a; a.device = "nowhere"; Audio::open(a); }, "no output named \"nowhere\""},
      {"rate not run", [] { Audio::Settings a; a.rate = 44100; Audio::open(a); }, "runs at 48000 Hz"},
      {"rate not offered", [] { Audio::Settings a; a.rate = 22050; Audio::open(a); }, "44100 or 48000"},
      {"channels", [] { Audio::Settings a; a.channels = 0; Audio::open(a); }, "channel count"},
      {"period", [] { Audio::Settings a; a.period = 100; Audio::open(a); }, "power of two"},
  };
  for (const auto& c : cases) {
    const std::string message = soundError(c.call);
    EXPECT_NE(message.find(c.says), std::string::npos) << c.what << ": \"" << message << "\"";
  }
  // No server at all.
  const std::string kept = std::getenv("JACK_DEFAULT_SERVER");
  setenv("JACK_DEFAULT_SERVER", "oculomata-no-such-server", 1);
  const std::string message = soundError([] { Audio::open(); });
  setenv("JACK_DEFAULT_SERVER", kept.c_str(), 1);
  EXPECT_NE(message.find("no sound server answers"), std::string::npos) << message;
  EXPECT_NE(soundError([] { Audio::devices(); }), "x");
}

// The default output is listed; the drift is measured once a second has passed.
TEST_F(FileTest, DevicesAndDrift) {
  EXPECT_EQ(Audio::devices(), std::vector<std::string>{"system"});
  EXPECT_EQ(Audio::device(), "system");
  EXPECT_EQ(Audio::rate(), kRate);
  sleepMs(1300);
  const double drift = Audio::driftPpm();
  EXPECT_NE(drift, 0.0);
  EXPECT_LT(std::abs(drift), 2000.0);
}

// A server that goes away is a SOUND ERROR at the next call; open() starts anew.
TEST(LostServerTest, NextCallIsAClearError) {
  JackServer own(256);
  if (!own.ok()) GTEST_SKIP() << own.error();
  Audio::open();
  Sound s(std::vector<float>(4800, 0.1f), kRate, 1);
  s.play();
  own.stop();
  setenv("JACK_DEFAULT_SERVER", own.name().c_str(), 1);
  std::string message;
  ASSERT_TRUE(waitFor([&] { return !(message = soundError([&] { s.play(); })).empty(); }, 5));
  EXPECT_NE(message.find("lost"), std::string::npos) << message;
  EXPECT_NE(soundError([] { Audio::rate(); }), "");
  Audio::close();
  if (server && server->ok()) setenv("JACK_DEFAULT_SERVER", server->name().c_str(), 1);
}

}  // namespace
