// What TrueType text costs per frame: a paragraph of 10 lines x 60 characters in DejaVu Sans
// at 24 pixels drawn every frame, 600 frames, on a 1024x768 canvas (the same load as the
// peer probe's text mode). Process CPU, the renderer's threads included:
//   clear    clear + glFinish each frame (the floor)
//   text     clear + the paragraph + glFinish
//   flipped  clear + the paragraph + flip, paced at the display's rate (like the probe's loop)
// and the C++ allocations made by drawing once the paragraph is cached.
// Starts its own Xvfb unless --display is given.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include <GL/gl.h>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "support/private_server.h"
#include "text/font.h"

using namespace Oculomata;

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600),
            rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    Font font("DejaVu Sans", 24);
    std::string lines[10];
    for (int k = 1; k <= 10; ++k) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "%02d The quick brown fox jumps over the lazy dog, then rests. %d", k, k);
      lines[k - 1] = buf;
    }
    auto paragraph = [&] {
      for (int k = 0; k < 10; ++k) canvas.text(font, lines[k], 40, 40 + 30 * (k + 1), Color::white);
    };
    paragraph();  // shaped and rasterised once
    double clear = 0, text = 0, flipped = 0;
    long allocated = 0;
    for (int round = 0; round < rounds; ++round) {
      double start = BenchSupport::processCpuMs();
      for (int f = 0; f < frames; ++f) {
        canvas.clear(Color::black, Canvas::BACK);
        glFinish();
      }
      clear += BenchSupport::processCpuMs() - start;
      start = BenchSupport::processCpuMs();
      const long before = allocations.load();
      for (int f = 0; f < frames; ++f) {
        canvas.clear(Color::black, Canvas::BACK);
        paragraph();
        glFinish();
      }
      allocated += allocations.load() - before;
      text += BenchSupport::processCpuMs() - start;
    }
    const double start = BenchSupport::processCpuMs();
    for (int f = 0; f < frames; ++f) {
      canvas.clear(Color::black, Canvas::BACK);
      paragraph();
      canvas.flip();
    }
    flipped = BenchSupport::processCpuMs() - start;
    const double n = frames * rounds;
    std::printf("paragraph of 10 x 60 characters, DejaVu Sans 24 px, %d frames x %d rounds; process CPU per frame:\n",
                frames, rounds);
    std::printf("  clear    %.3f ms\n  text     %.3f ms  (text alone %.3f ms)\n", clear / n, text / n,
                (text - clear) / n);
    std::printf("  flipped  %.3f ms  (clear + text + flip at %.0f Hz, %d frames)\n", flipped / frames,
                canvas.getRefreshRate(), frames);
    std::printf("  C++ allocations per cached frame: %.3f\n", allocated / n);
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
