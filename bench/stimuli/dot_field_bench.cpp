// A random-dot kinematogram per frame on a 1024x768 canvas flipped at 60 Hz (600 frames a
// way, or OCULOMATA_BENCH_FRAMES, at least 20; process CPU of the frame loop, the renderer's threads included):
//   empty    clear and flip only: what a frame costs with nothing on it
//   dots     10,000 ROUND_DOTs of diameter 4 through Canvas::dots, starting where the
//            field's dots start and moved by this program's own loop, 2 pixels rightwards
//            a frame (back in at the aperture's left edge): the plain way to draw them
//   field    a DotField of the same 10,000 dots, step() then draw(): a square aperture
//            of 760 pixels at the centre, coherence 0.5, the same signal dots every frame
//            at 2 pixels rightwards, noise dots in directions of their own (the defaults)
//   field-rdk the same field by oculomata-dots's rules: new signal dots each frame, noise
//            dots replotted at random, lifetime 20 frames
// The ways run in turn, round after round (3 rounds, or OCULOMATA_BENCH_ROUNDS), and each
// figure is the median of its rounds. Each way's CPU is also split into the main thread's
// (the dots' own work, then the driver's vertex work) and the renderer's threads' (the
// fill); step() alone is timed on the main thread. Also: missed frames, and allocations
// per frame on the main thread (a counting operator new). The dots are those of the
// Psychtoolbox-3 probe's mode dots (10,000 round dots of 4 pixels, DrawDots), which
// bench/stimuli/run_dot_field.sh runs after this. Starts its own Xvfb unless --display.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "stimuli/dot_field.h"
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
const int kDots = 10000, kWays = 4;
const double kField = 760;

struct Result {
  double cpuPerFrame;
  double mainPerFrame;  // the main thread's share
  double stepPerFrame;  // step() alone, main thread
  int missed;
  double allocationsPerFrame;
};

double threadCpuMs() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

double nowMs() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

DotField::Settings fieldSettings(bool rdk, uint32_t seed) {
  DotField::Settings s;
  s.count = kDots;
  s.diameter = 4;
  s.aperture = DotField::SQUARE;
  s.fieldSize = kField;
  s.speed = 2;
  s.coherence = 0.5;
  s.seed = seed;
  if (rdk) {
    s.signal = DotField::DIFFERENT;
    s.noise = DotField::POSITION;
    s.lifetime = 20;
  }
  return s;
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    const Point centre = canvas.getCenter();
    std::vector<Point> plain(kDots);

    const char* names[kWays] = {"empty", "dots", "field", "field-rdk"};
    const int kFrames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600, 20);
    const int rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
    std::vector<Result> all[kWays];
    for (int round = 0; round < rounds; ++round)
      for (int way = 0; way < kWays; ++way) {
        DotField field(fieldSettings(way == 3, 1 + round));
        for (int k = 0; k < kDots; ++k)
          plain[k].set(centre.x + field.positions()[k].x, centre.y + field.positions()[k].y);
        canvas.flip();
        canvas.watchFPS();
        canvas.initFPS();
        long allocated = 0;
        double stepMs = 0;
        const double start = BenchSupport::processCpuMs(), mainStart = threadCpuMs();
        for (int f = 0; f < kFrames; ++f) {
          counting = f >= 10;  // the first frames grow the canvas's arrays
          canvas.clear(Color::black, Canvas::BACK);
          if (way == 1) {
            const double right = centre.x + kField / 2;
            for (Point& p : plain) p.x = p.x + 2 > right ? p.x + 2 - kField : p.x + 2;
            canvas.dots(plain, 4, Color::white, ROUND_DOT);
          } else if (way >= 2) {
            const double t0 = nowMs();
            field.step();
            stepMs += nowMs() - t0;
            field.draw(canvas);
          }
          counting = false;
          allocated += allocations;
          allocations = 0;
          canvas.flip();
        }
        all[way].push_back({(BenchSupport::processCpuMs() - start) / kFrames, (threadCpuMs() - mainStart) / kFrames,
                            stepMs / kFrames, canvas.getTotalFailedFrames(), double(allocated) / (kFrames - 10)});
      }
    Result results[kWays];
    for (int way = 0; way < kWays; ++way) {
      std::vector<double> cpu, mainCpu, step, allocs;
      int missed = 0;
      for (const Result& r : all[way]) {
        cpu.push_back(r.cpuPerFrame);
        mainCpu.push_back(r.mainPerFrame);
        step.push_back(r.stepPerFrame);
        allocs.push_back(r.allocationsPerFrame);
        missed += r.missed;
      }
      results[way] = {median(cpu), median(mainCpu), median(step), missed,
                      *std::max_element(allocs.begin(), allocs.end())};
    }
    std::printf("%d frames a way at 60 Hz, 1024x768, %d rounds, %d dots of 4 px; process CPU per frame "
                "(median of the rounds):\n",
                kFrames, rounds, kDots);
    std::printf("  %-10s %9s %11s %9s %10s %9s %7s %12s\n", "way", "process", "load alone", "main", "renderer", "step()",
                "missed", "allocations");
    for (int way = 0; way < kWays; ++way)
      std::printf("  %-10s %6.3f ms %8.3f ms %6.3f ms %7.3f ms %6.3f ms %7d %12.2f\n", names[way],
                  results[way].cpuPerFrame, results[way].cpuPerFrame - results[0].cpuPerFrame,
                  results[way].mainPerFrame, results[way].cpuPerFrame - results[way].mainPerFrame,
                  results[way].stepPerFrame, results[way].missed, results[way].allocationsPerFrame);
    std::printf("(step(): wall time on the main thread; missed: by the canvas's count, summed over the rounds;\n"
                " allocations: the most per frame in any round, main thread)\n");
    std::printf("RATIO field/dots %.2f  field-rdk/dots %.2f\n", results[2].cpuPerFrame / results[1].cpuPerFrame,
                results[3].cpuPerFrame / results[1].cpuPerFrame);
    std::printf("OURS dots=%.3f field=%.3f field-rdk=%.3f\n", results[1].cpuPerFrame, results[2].cpuPerFrame,
                results[3].cpuPerFrame);
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
