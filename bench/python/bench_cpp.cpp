// The C++ side of bench/python: the same three workloads as bench.py, timed the same way.
//   bench_cpp frame N | dots N | questplus N
// frame: the console demonstration's frame (six console variables drawn, fixation square,
// two rows of twelve bars, one flip); dots: 10,000 dots a frame from a point array;
// questplus: one QUEST+ trial (next and update) over a Weibull grid. Prints one line:
// "<mode> cpu_ms_per_item <x> missed <m> rss_kib <r>".
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <oculomata.h>

using namespace Oculomata;

namespace {

double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

long rssKiB() {
  std::ifstream statm("/proc/self/statm");
  long size = 0, resident = 0;
  statm >> size >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void frameOf(Canvas& c, double barWidth, double gap, double eccentricity) {
  c.clear(Color::black, Canvas::BACK);
  Rectangle fixation;
  fixation.set(6, 6).centering(c.getHcenter(), c.getVcenter());
  c.rect(fixation, Color::white);
  Rectangle bar;
  for (int row = -1; row <= 1; row += 2)
    for (int i = 0; i < 12; ++i) {
      bar.set(barWidth, 40).centering(c.getHcenter() + (i - 5.5) * (barWidth + gap), c.getVcenter() + row * eccentricity);
      c.rect(bar, (i % 2) ? Color::red : Color::green);
    }
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "frame";
  const long n = argc > 2 ? std::atol(argv[2]) : 600;
  CommandLine::take(1, argv);
  Oculomata::initialize();
  if (mode == "questplus") {
    std::vector<double> contrasts, thresholds, slopes{2, 3.5, 5}, guesses{0.5}, lapses{0.0, 0.02, 0.04};
    for (int i = 0; i <= 40; ++i) contrasts.push_back(-40 + i);
    for (int i = 0; i <= 20; ++i) thresholds.push_back(-40 + 2 * i);
    QuestPlus q = QuestPlus::weibull(contrasts, thresholds, slopes, guesses, lapses);
    // A deterministic observer, the same on both sides: correct above -20 dB, and every
    // seventh answer wrong.
    const double start = cpuMs();
    for (long t = 0; t < n; ++t) {
      const size_t s = q.next();
      const bool above = q.stimulus(s)[0] >= -20;
      q.update(s, (t % 7 == 6) ? !above : above);
    }
    std::printf("questplus cpu_ms_per_item %.4f missed 0 rss_kib %ld\n", (cpuMs() - start) / n, rssKiB());
    return 0;
  }
  double barWidth = 20, gap = 20, eccentricity = 120, soa = 4, direction = 1, green = 1;
  Range r1, r2, r3, r4, r5, r6;
  Independent << barWidth | "Bar Width" | (2.0 <= r1 <= 60.0) | 10 | 1;
  Independent << gap | "Path-length Ratio" | (2.0 <= r2 <= 60.0) | 10 | 1;
  Independent << eccentricity | "Eccentricity" | (0.0 <= r3 <= 300.0) | 10 | 1;
  Independent << soa | "SOA" | (1.0 <= r4 <= 30.0) | 1 | 1;
  Independent << direction | "Motion Direction" | (-1.0 <= r5 <= 1.0) | 2 | 2;
  Independent << green | "Green luminance" | (0.0 <= r6 <= 1.0) | 0.1 | 0.05;
  VariableMonitor_Console::switchdrawing(mode == "frame");
  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  std::vector<Point> xy(10000);
  std::mt19937 gen(1);
  std::uniform_real_distribution<double> ux(0, 1023), uy(0, 767);
  for (auto& p : xy) p.set(ux(gen), uy(gen));
  for (int i = 0; i < 30; ++i) canvas.flip(1);  // settle
  const int failed = canvas.getTotalFailedFrames();
  const double start = cpuMs();
  for (long f = 0; f < n; ++f) {
    if (mode == "frame") {
      frameOf(canvas, barWidth, gap, eccentricity);
    } else {
      canvas.clear(Color::black, Canvas::BACK);
      canvas.dots(xy, 3.0, Color::white, ROUND_DOT);
    }
    canvas.flip(1);
  }
  std::printf("%s cpu_ms_per_item %.4f missed %d rss_kib %ld\n", mode.c_str(), (cpuMs() - start) / n,
              canvas.getTotalFailedFrames() - failed, rssKiB());
  return 0;
}
