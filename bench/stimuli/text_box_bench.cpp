// A TextBox of 10 lines of 60 characters (DejaVu Sans, 24 px, the Psychtoolbox-3 probe's text
// mode: its paragraph, one line every 30 pixels from (40, 70)) drawn every frame on a
// 1024x768 canvas flipped at 60 Hz; process CPU per frame of the loop, the renderer's
// threads included (600 frames a way, or OCULOMATA_BENCH_FRAMES; 3 rounds, or
// OCULOMATA_BENCH_ROUNDS; each figure the median of its rounds):
//   empty    clear and flip: what a frame costs with nothing on it
//   textbox  clear, the box, flip
//   filled   the same with a padded background under the text
// Also how often the box was measured (once: nothing is laid out again per frame). The
// peer's figure: MODES=text ../shared/peers/ptb/run_probe.sh (its loopcpu/frame). Starts
// its own Xvfb unless --display is given.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "stimuli/text_box.h"
#include "support/private_server.h"
#include "text/font.h"

using namespace Oculomata;

namespace {
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  const BenchSupport::BenchDisplay display(argc, argv);
  if (!display.ok()) return 1;
  const int frames = BenchSupport::countSetting("OCULOMATA_BENCH_FRAMES", 600),
            rounds = BenchSupport::countSetting("OCULOMATA_BENCH_ROUNDS", 3);
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    Font font("DejaVu Sans", 24);
    std::string paragraph;
    for (int k = 1; k <= 10; ++k) {
      char buf[80];
      std::snprintf(buf, sizeof buf, "%02d The quick brown fox jumps over the lazy dog, then rests. %d", k, k);
      paragraph += (k > 1 ? "\n" : "") + std::string(buf);
    }
    TextBox::Settings s;
    s.font = &font;
    s.text = paragraph;
    s.position = Point(40, 70);
    s.anchor = TextLayout::BASELINE;
    s.lineSpacing = 30 / font.lineHeight();
    s.padding = 8;
    s.backgroundColor = Color(0.25, 0.25, 0.25);
    TextBox box(s);
    box.draw(canvas);  // laid out and rasterised once
    const char* names[3] = {"empty", "textbox", "filled"};
    std::vector<double> cpu[3];
    int missed[3] = {0, 0, 0};
    for (int round = 0; round < rounds; ++round)
      for (int way = 0; way < 3; ++way) {
        box.setBackground(way == 2);
        canvas.flip();
        canvas.watchFPS();
        canvas.initFPS();
        const double start = BenchSupport::processCpuMs();
        for (int f = 0; f < frames; ++f) {
          canvas.clear(Color::black, Canvas::BACK);
          if (way > 0) box.draw(canvas);
          canvas.flip();
        }
        cpu[way].push_back((BenchSupport::processCpuMs() - start) / frames);
        missed[way] += canvas.getTotalFailedFrames();
      }
    std::printf("TextBox of 10 x 60 characters, DejaVu Sans 24 px, %d frames a way at %.0f Hz, %d rounds; process CPU "
                "per frame (median of the rounds):\n",
                frames, canvas.getRefreshRate(), rounds);
    for (int way = 0; way < 3; ++way)
      std::printf("  %-8s %7.3f ms  (load alone %.3f ms, missed %d)\n", names[way], median(cpu[way]),
                  median(cpu[way]) - median(cpu[0]), missed[way]);
    std::printf("  measured %lu time(s) in all\n", box.measurements());
    std::printf("OURS textbox=%.3f filled=%.3f empty=%.3f\n", median(cpu[1]), median(cpu[2]), median(cpu[0]));
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
