// What each output mode costs per frame at 1024x768 against EIGHT_BIT in the same run: a
// frame like the demonstration's (a clear, 100 bars and a fixation square) flipped at 60 Hz,
// 600 frames a way (or OCULOMATA_BENCH_FRAMES), the ways in turn over 3 rounds (or
// OCULOMATA_BENCH_ROUNDS), each figure the median process CPU per frame (the renderer's
// threads included) and its ratio to EIGHT_BIT. TEN_BIT needs a depth-30 server and is left
// out here. Starts its own Xvfb unless --display is given.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "luminance/calibration.h"
#include "support/private_server.h"

using namespace Oculomata;

namespace {
struct Way {
  const char* name;
  Canvas::OutputMode mode;
  bool calibrated;
};

double framesCpu(Canvas& canvas, int frames) {
  std::vector<Rectangle> bars;
  for (int i = 0; i < 100; ++i) bars.push_back(Rectangle(10 + i * 10, 200, 14 + i * 10, 300));
  const double start = BenchSupport::processCpuMs();
  for (int f = 0; f < frames; ++f) {
    canvas.clear(Color::black, Canvas::BACK);
    canvas.rects(bars, Color(0.8, 0.2, 0.2));
    canvas.rect(Rectangle(507, 379, 516, 388), Color::white);
    canvas.flip();
  }
  return (BenchSupport::processCpuMs() - start) / frames;
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600, 4);
  const int rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
  const Way ways[] = {{"EIGHT_BIT", Canvas::EIGHT_BIT, false},
                      {"EIGHT_BIT calibrated", Canvas::EIGHT_BIT, true},
                      {"PSEUDO_GRAY", Canvas::PSEUDO_GRAY, true},
                      {"MONO_PLUS_PLUS", Canvas::MONO_PLUS_PLUS, false},
                      {"COLOR_PLUS_PLUS", Canvas::COLOR_PLUS_PLUS, false}};
  const int n = sizeof ways / sizeof ways[0];
  const Calibration calibration = Calibration::model({{{0.3, 5.5, 2.2}, {0.3, 9.2, 2.3}, {0.3, 3.0, 2.05}}});
  std::vector<std::vector<double>> cpu(n);
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    for (int r = 0; r < rounds; ++r)
      for (int w = 0; w < n; ++w) {
        canvas.setOutput(ways[w].mode);
        if (ways[w].calibrated)
          canvas.setCalibration(calibration);
        else
          canvas.clearCalibration();
        framesCpu(canvas, 3);  // the first frames build the pass
        cpu[w].push_back(framesCpu(canvas, frames));
      }
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", Exception(e).to_s().c_str());
    return 1;
  }
  std::printf("output stage at 1024x768, %d frames x %d rounds, process CPU per frame (median)\n", frames, rounds);
  double base = 0;
  for (int w = 0; w < n; ++w) {
    std::sort(cpu[w].begin(), cpu[w].end());
    const double median = cpu[w][cpu[w].size() / 2];
    if (w == 0) base = median;
    std::printf("  %-22s %7.3f ms  x%.2f\n", ways[w].name, median, base > 0 ? median / base : 0.0);
  }
  return 0;
}
