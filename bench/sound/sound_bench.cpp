// Sound timing on a private JACK server with the dummy driver, heard by a recording client:
//   sound_bench [clicks] [period...]
// For each period (frames per block): the onset error of `clicks` scheduled single-sample
// clicks in samples (median, p99, max; by the recording, against the device's own stamps),
// the clicks that fell where the server skipped a cycle (xruns); the CPU the stream costs at
// 48 kHz (process CPU with eight sounds playing, less the same time with the stream closed);
// and the latency from play() to the first sample's output at the smallest period.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <thread>
#include <vector>

#include "sound/audio.h"
#include "sound/sound.h"
#include "sound/sound_server.h"

using namespace Oculomata;

namespace {
constexpr int kRate = 48000;

double cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
}

void sleepMs(double ms) { std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms)); }

double quantile(std::vector<double> v, double q) {
  if (v.empty()) return NAN;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}
}  // namespace

int main(int argc, char** argv) {
  const int clicks = argc > 1 ? std::atoi(argv[1]) : 1000;
  std::vector<int> periods;
  for (int i = 2; i < argc; ++i) periods.push_back(std::atoi(argv[i]));
  if (periods.empty()) periods = {64, 128, 256, 1024};
  SoundTest::JackServer server(256);
  if (!server.ok()) {
    std::printf("no JACK server: %s\n", server.error().c_str());
    return 1;
  }
  std::printf("period  clicks  median  p99     max     (samples)  in-gaps  latency\n");
  for (int period : periods) {
    Audio::Settings settings;
    settings.period = period;
    Audio::open(settings);
    SoundTest::Recorder ear;
    ear.listen(1);
    sleepMs(100);
    const int latency = Audio::latencyFrames();
    std::mt19937 random(7u + period);
    std::uniform_real_distribution<double> jitter(0.0, 3.0);
    std::vector<std::unique_ptr<Sound>> sounds;
    std::vector<Clock> asked;
    const Clock start = Clock() + Clock::fromMilliseconds(200);
    for (int i = 0; i < clicks; ++i) {
      sounds.push_back(std::make_unique<Sound>(std::vector<float>{0.5f}, kRate, 1));
      asked.push_back(start + Clock::fromMilliseconds(4.0 * i + jitter(random)));
      sounds.back()->playAt(asked.back());
    }
    while (sounds.back()->isPlaying()) sleepMs(5);
    sleepMs(50);
    const auto hits = ear.hits();
    std::vector<double> errors;
    int gaps = 0;
    for (size_t i = 0; i < hits.size() && i < asked.size(); ++i) {
      const double heard = ear.outputNs(hits[i].frame, latency);
      const double e = std::abs(heard - static_cast<double>(asked[i].ticks)) * kRate / 1e9;
      if (e > 1 && !std::isnan(ear.gapBefore(hits[i].frame, latency))) {
        ++gaps;
        continue;
      }
      errors.push_back(e);
    }
    std::printf("%6d  %6zu  %6.3f  %6.3f  %6.3f             %7d  %.2f ms\n", period, hits.size(), quantile(errors, 0.5),
                quantile(errors, 0.99), errors.empty() ? NAN : *std::max_element(errors.begin(), errors.end()), gaps,
                Audio::latencyMs());
  }
  // The latency from play() to the first sample leaving the device at the smallest period.
  {
    Audio::Settings settings;
    settings.period = *std::min_element(periods.begin(), periods.end());
    Audio::open(settings);
    Sound s(std::vector<float>{0.5f}, kRate, 1);
    std::vector<double> ms;
    for (int i = 0; i < std::max(10, clicks / 10); ++i) {
      const Clock called;
      s.play();
      while (!s.hasStarted()) sleepMs(0.2);
      ms.push_back((s.onset() - called).toMilliseconds());
      sleepMs(7);
    }
    std::printf("play() to output at %d frames: median %.3f ms, max %.3f ms (output latency %.3f ms)\n",
                settings.period, quantile(ms, 0.5), *std::max_element(ms.begin(), ms.end()), Audio::latencyMs());
  }
  // CPU of the stream at 48 kHz, 256 frames, eight sounds playing.
  {
    const double seconds = clicks >= 100 ? 3.0 : 0.3;
    Audio::close();
    double c0 = cpuSeconds();
    sleepMs(seconds * 1000);
    const double idle = cpuSeconds() - c0;
    Audio::Settings settings;
    settings.period = 256;
    Audio::open(settings);
    std::vector<std::unique_ptr<Sound>> tones;
    for (int i = 0; i < 8; ++i) {
      tones.push_back(std::make_unique<Sound>(std::vector<float>(4800, 0.01f), kRate, 1));
      tones.back()->setLoops(-1);
      tones.back()->play();
    }
    c0 = cpuSeconds();
    sleepMs(seconds * 1000);
    const double busy = cpuSeconds() - c0;
    std::printf("stream CPU at 48 kHz, 256 frames, 8 sounds: %.2f %% of a core\n", 100.0 * (busy - idle) / seconds);
  }
  Audio::close();
  return 0;
}
