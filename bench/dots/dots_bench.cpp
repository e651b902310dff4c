// Batched drawing per frame, against a bare-GL floor, on a 1024x768 canvas flipped at
// 60 Hz (600 frames a way; process CPU of the frame loop, the renderer's threads included):
//   empty      clear and flip only: what a frame costs with nothing on it
//   floor-dots 10,000 moving dots of 4 pixels as one glDrawArrays of square GL_POINTS
//   dots       the same dots through Canvas::dots, ROUND_DOT of diameter 4
//   square     the same through Canvas::dots, SQUARE_DOT
//   floor-rects 1,000 rectangles of 4 to 19 pixels, own colours, one prebuilt GL_QUADS array
//   rects      the same rectangles through Canvas::rects with per-rectangle colours
// The ways run in turn, round after round (3 rounds, or OCULOMATA_BENCH_ROUNDS; frames a way
// OCULOMATA_BENCH_FRAMES), and each
// figure is the median of its rounds, so a burst of load on a shared machine moves one
// round, not the ratio. Each way's CPU is also split into the main thread's (our code and
// the driver's vertex work) and the renderer's threads' (the fill), so the figures say how
// much of a frame is ours. Also: missed frames by the canvas's count and by the
// benchmark's own clock (intervals over 1.5 periods), and allocations per frame on the
// main thread (a counting operator new). The same stimuli as the Psychtoolbox-3 probe's
// modes dots and rects. Starts its own Xvfb unless --display is given.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include <GL/gl.h>

#include "canvas/canvas.h"
#include "core/exception.h"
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
const int kDots = 10000, kRects = 1000;

struct Result {
  double cpuPerFrame;
  double mainPerFrame;  // the main thread's share
  int missed;           // by the canvas's count
  int late;             // by the benchmark's own clock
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
    const int W = canvas.getWidth(), H = canvas.getHeight();
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0, 1);

    std::vector<Point> centres(kDots);
    std::vector<float> points(2 * kDots);
    std::vector<Rectangle> rs(kRects);
    std::vector<Color> colors(kRects);
    std::vector<float> quads, quadColors;
    for (int k = 0; k < kRects; ++k) {
      const double x = unit(rng) * (W - 20), y = unit(rng) * (H - 20);
      rs[k].set(x, y, x + 3 + std::floor(unit(rng) * 16), y + 3 + std::floor(unit(rng) * 16));
      colors[k] = Color(unit(rng), unit(rng), unit(rng));
      const float q[8] = {float(rs[k].left), float(rs[k].top), float(rs[k].right + 1), float(rs[k].top),
                          float(rs[k].right + 1), float(rs[k].bottom + 1), float(rs[k].left), float(rs[k].bottom + 1)};
      quads.insert(quads.end(), q, q + 8);
      for (int v = 0; v < 4; ++v)
        quadColors.insert(quadColors.end(), {float(colors[k].r), float(colors[k].g), float(colors[k].b), 1.0f});
    }

    const char* names[] = {"empty", "floor-dots", "dots", "square", "floor-rects", "rects"};
    const int rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
    // More than the first frames, which grow the arrays and are not counted.
    const int kFrames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600, 20);
    const double period = 1000.0 / 60.0;
    std::vector<Result> all[6];
    for (int round = 0; round < rounds; ++round)
    for (int way = 0; way < 6; ++way) {
      for (Point& p : centres) p.set(unit(rng) * W, unit(rng) * H);
      canvas.flip();
      canvas.watchFPS();
      canvas.initFPS();
      long allocated = 0;
      int late = 0;
      auto last = std::chrono::steady_clock::now();
      const double start = BenchSupport::processCpuMs(), mainStart = threadCpuMs();
      for (int f = 0; f < kFrames; ++f) {
        counting = f >= 10;  // the first frames grow the arrays
        canvas.clear(Color::black, Canvas::BACK);
        if (way == 1 || way == 2 || way == 3) {
          for (Point& p : centres) p.x = p.x + 2 >= W ? p.x + 2 - W : p.x + 2;
        }
        if (way == 1) {
          for (int k = 0; k < kDots; ++k) {
            points[2 * k] = float(centres[k].x);
            points[2 * k + 1] = float(centres[k].y);
          }
          glPointSize(4);
          glColor4f(1, 1, 1, 1);
          glEnableClientState(GL_VERTEX_ARRAY);
          glVertexPointer(2, GL_FLOAT, 0, points.data());
          glDrawArrays(GL_POINTS, 0, kDots);
          glDisableClientState(GL_VERTEX_ARRAY);
          glPointSize(1);
        } else if (way == 2) {
          canvas.dots(centres, 4, Color::white, ROUND_DOT);
        } else if (way == 3) {
          canvas.dots(centres, 4, Color::white, SQUARE_DOT);
        } else if (way == 4) {
          glEnableClientState(GL_VERTEX_ARRAY);
          glEnableClientState(GL_COLOR_ARRAY);
          glVertexPointer(2, GL_FLOAT, 0, quads.data());
          glColorPointer(4, GL_FLOAT, 0, quadColors.data());
          glDrawArrays(GL_QUADS, 0, 4 * kRects);
          glDisableClientState(GL_COLOR_ARRAY);
          glDisableClientState(GL_VERTEX_ARRAY);
        } else if (way == 5) {
          canvas.rects(rs, colors);
        }
        counting = false;
        allocated += allocations;
        allocations = 0;
        canvas.flip();
        const auto now = std::chrono::steady_clock::now();
        if (std::chrono::duration<double, std::milli>(now - last).count() > 1.5 * period) ++late;
        last = now;
      }
      all[way].push_back({(BenchSupport::processCpuMs() - start) / kFrames, (threadCpuMs() - mainStart) / kFrames,
                          canvas.getTotalFailedFrames(), late, double(allocated) / (kFrames - 10)});
    }
    Result results[6];
    for (int way = 0; way < 6; ++way) {
      std::vector<double> cpu, mainCpu, allocs;
      int missed = 0, late = 0;
      for (const Result& r : all[way]) {
        cpu.push_back(r.cpuPerFrame);
        mainCpu.push_back(r.mainPerFrame);
        allocs.push_back(r.allocationsPerFrame);
        missed += r.missed;
        late += r.late;
      }
      results[way] = {median(cpu), median(mainCpu), missed, late, *std::max_element(allocs.begin(), allocs.end())};
    }
    std::printf("%d frames a way at 60 Hz, 1024x768, %d rounds; process CPU per frame (median of the rounds):\n",
                kFrames, rounds);
    std::printf("  %-11s %9s %11s %9s %10s %7s %5s %12s\n", "way", "process", "load alone", "main", "renderer",
                "missed", "late", "allocations");
    for (int way = 0; way < 6; ++way)
      std::printf("  %-11s %6.3f ms %8.3f ms %6.3f ms %7.3f ms %7d %5d %12.2f\n", names[way], results[way].cpuPerFrame,
                  results[way].cpuPerFrame - results[0].cpuPerFrame, results[way].mainPerFrame,
                  results[way].cpuPerFrame - results[way].mainPerFrame, results[way].missed, results[way].late,
                  results[way].allocationsPerFrame);
    std::printf("(missed: by the canvas's count, late: intervals over 1.5 periods by this program's clock, both\n"
                " summed over the rounds; allocations: the most per frame in any round, main thread)\n");
    std::printf("RATIO dots/floor-dots %.2f  square/floor-dots %.2f  rects/floor-rects %.2f\n",
                results[2].cpuPerFrame / results[1].cpuPerFrame, results[3].cpuPerFrame / results[1].cpuPerFrame,
                results[5].cpuPerFrame / results[4].cpuPerFrame);
    std::printf("OURS dots=%.3f rects=%.3f\n", results[2].cpuPerFrame, results[5].cpuPerFrame);
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
