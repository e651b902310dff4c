// What the first drawing into the front buffer after a flip costs (a progress bar, as
// between the frames of a demonstration), on a 1024x768 canvas, by whether the window is
// read back into the front buffer first:
//   read back   the front buffer is a client-side copy (software GLX): the window is read
//               back before the first front drawing after every swap
//   direct      the front buffer is the real one: drawn into as it is (what a hardware
//               driver gets; timed here on the same server by skipping the read-back)
// Both ways alternate frame by frame in one run, so they see the same load; each drawing
// is timed from the call to glFinish. Starts its own Xvfb unless --display is given.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "platform/aux_framebuffer.h"
#include "canvas/canvas.h"
#include "core/exception.h"
#include "support/private_server.h"

using namespace Oculomata;

namespace {
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Flips, then times one progress bar drawn into the front buffer.
double firstFrontDraw(Canvas& canvas, bool readBack, double ratio) {
  canvas.clear(Color::black, Canvas::BACK);
  canvas.flip();
  AuxFramebuffer::active()->frontIsCopy = readBack;
  AuxFramebuffer::active()->frontStale = readBack;
  const auto start = std::chrono::steady_clock::now();
  canvas.progressbar(ratio);
  glFinish();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

int main(int argc, char** argv) {
  BenchSupport::BenchDisplay server(argc, argv);
  if (!server.ok()) return 1;
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    const bool copy = AuxFramebuffer::active() && AuxFramebuffer::active()->frontIsCopy;
    std::printf("front buffer of this display: %s\n", copy ? "a client-side copy (software GLX)" : "the real one");
    if (!AuxFramebuffer::active()) return 1;
    const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 60);
    std::vector<double> readBack, direct;
    for (int i = 0; i < frames; ++i) {
      readBack.push_back(firstFrontDraw(canvas, true, i / double(frames)));
      direct.push_back(firstFrontDraw(canvas, false, i / double(frames)));
    }
    AuxFramebuffer::active()->frontIsCopy = copy;
    const double a = median(readBack), b = median(direct);
    std::printf("first front drawing after a flip, median of %d (ms):\n", frames);
    std::printf("  read back  %8.3f\n  direct     %8.3f\n  ratio      %8.1f\n", a, b, b > 0 ? a / b : 0.0);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
