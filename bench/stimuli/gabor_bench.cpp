// A Gabor per frame on a 1024x768 canvas flipped at 60 Hz (600 frames a way; process CPU
// of the frame loop, the renderer's threads included), the Psychtoolbox-3 probe's gabor
// mode: a 256 x 256 patch, sigma 32 px, 0.05 cycles per pixel, contrast 0.5, on grey.
//   empty     clear to grey and flip: what a frame costs with nothing on it
//   static    the Gabor, the same every frame
//   drifting  the Gabor, its phase 10 degrees further each frame
//   cpu       the drifting Gabor on the CPU path (as on a driver without GLSL)
// The ways run in turn, round after round (3 rounds, or OCULOMATA_BENCH_ROUNDS), and each
// figure is the median of its rounds. Each way's CPU is split into the main thread's (our
// code and the driver's command work) and the renderer's threads' (the fill). Also: missed
// frames by the canvas's count and allocations per frame on the main thread (a counting
// operator new). Starts its own Xvfb unless --display is given.
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/grating_program.h"
#include "core/exception.h"
#include "stimuli/grating.h"
#include "support/private_server.h"

namespace {
thread_local bool counting = false;
thread_local long allocations = 0;
void* countedMalloc(std::size_t size) noexcept {
  if (counting) ++allocations;
  return std::malloc(size ? size : 1);
}
}  // namespace

void* operator new(std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  if (void* p = countedMalloc(size)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countedMalloc(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

using namespace Oculomata;

namespace {
const int kWays = 4;
int kFrames = 600;  // or OCULOMATA_BENCH_FRAMES (at least 4)

struct Result {
  double cpuPerFrame, mainPerFrame;
  int missed;
  double allocationsPerFrame;
};

double threadCpuMs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    const Point centre(canvas.getWidth() / 2, canvas.getHeight() / 2);
    const Color grey(128 / 255.0);
    Grating::Settings s;
    s.size = 256;
    s.sigma = 32;
    s.frequency = 0.05;
    s.contrast = 0.5;
    s.mean = grey;
    s.mask = Grating::GAUSS;
    Grating gabor(s);

    const char* names[kWays] = {"empty", "static", "drifting", "cpu"};
    if (const char* framesSetting = std::getenv("OCULOMATA_BENCH_FRAMES")) kFrames = std::max(4, std::atoi(framesSetting));
    const char* roundsSetting = std::getenv("OCULOMATA_BENCH_ROUNDS");
    const int rounds = std::max(1, roundsSetting ? std::atoi(roundsSetting) : 3);
    std::vector<Result> all[kWays];
    for (int round = 0; round < rounds; ++round)
      for (int way = 0; way < kWays; ++way) {
        GratingProgram::allowProgram(way != 3);
        gabor.setPhase(0);
        canvas.flip();
        canvas.watchFPS();
        canvas.initFPS();
        long allocated = 0;
        const double start = BenchSupport::processCpuMs(), mainStart = threadCpuMs();
        for (int f = 0; f < kFrames; ++f) {
          counting = f >= 2;
          canvas.clear(grey, Canvas::BACK);
          if (way >= 2) gabor.setPhase(f * 10 / 360.0);
          if (way >= 1) gabor.draw(canvas, centre);
          counting = false;
          allocated += allocations;
          allocations = 0;
          canvas.flip();
        }
        all[way].push_back({(BenchSupport::processCpuMs() - start) / kFrames, (threadCpuMs() - mainStart) / kFrames,
                            canvas.getTotalFailedFrames(), double(allocated) / (kFrames - 2)});
      }
    GratingProgram::allowProgram(true);
    Result results[kWays];
    for (int way = 0; way < kWays; ++way) {
      std::vector<double> cpu, mainCpu, allocs;
      int missed = 0;
      for (const Result& r : all[way]) {
        cpu.push_back(r.cpuPerFrame);
        mainCpu.push_back(r.mainPerFrame);
        allocs.push_back(r.allocationsPerFrame);
        missed += r.missed;
      }
      results[way] = {median(cpu), median(mainCpu), missed, *std::max_element(allocs.begin(), allocs.end())};
    }
    std::printf("%d frames a way at 60 Hz, 1024x768, %d rounds; process CPU per frame (median of the rounds):\n",
                kFrames, rounds);
    std::printf("  %-9s %9s %11s %9s %10s %7s %12s\n", "way", "process", "load alone", "main", "renderer", "missed",
                "allocations");
    for (int way = 0; way < kWays; ++way)
      std::printf("  %-9s %6.3f ms %8.3f ms %6.3f ms %7.3f ms %7d %12.2f\n", names[way], results[way].cpuPerFrame,
                  results[way].cpuPerFrame - results[0].cpuPerFrame, results[way].mainPerFrame,
                  results[way].cpuPerFrame - results[way].mainPerFrame, results[way].missed,
                  results[way].allocationsPerFrame);
    std::printf("RATIO drifting/static %.2f\n", results[2].cpuPerFrame / results[1].cpuPerFrame);
    std::printf("OURS gabor=%.3f static=%.3f empty=%.3f\n", results[2].cpuPerFrame, results[1].cpuPerFrame,
                results[0].cpuPerFrame);
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
