// Image costs, run by hand on an X server (run.sh starts a virtual one):
//  - per frame at 60 Hz, drawing a 512 x 512 RGB image with draw(), plain and quickened;
//  - loading and saving a 1024 x 768 RGB PNG, beside ImageMagick's convert reading and
//    writing the same file in the same run.
//   image_bench [frames] [file repetitions]
#include "platform_gl.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "core/exception.h"
#include "image/image.h"

using namespace Oculomata;

namespace {

using Steady = std::chrono::steady_clock;

double ms(Steady::time_point a, Steady::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

struct Stats {
  double median, mean, p95, max;
};

// Takes the samples by value, so sorting leaves the caller's vector in recording order. At least
// one sample is needed, since the median, mean and maximum all read from or divide by the size.
// The median is the upper middle element and the indices round down: 600 samples give index 300
// for the median and 570 for p95, while 15 samples give 7 and 14, so there p95 equals the maximum.
Stats stats(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  double sum = 0;
  for (double x : v) sum += x;
  return {v[v.size() / 2], sum / double(v.size()), v[std::min(v.size() - 1, v.size() * 95 / 100)], v.back()};
}

void report(const char* what, const std::vector<double>& v) {
  const Stats s = stats(v);
  std::printf("  %-34s median %7.3f  mean %7.3f  p95 %7.3f  max %7.3f ms\n", what, s.median, s.mean, s.p95, s.max);
}

// Red and green are ramps that repeat every 256 pixels; blue mixes both coordinates, so
// neighbouring pixels differ irregularly. At x = 10, y = 20 blue is (70 + 260 + 200 % 97) % 256 =
// 336 % 256 = 80, stored as 80 / 255.
void pattern(Image& im) {
  for (int y = 0; y < im.getHeight(); ++y)
    for (int x = 0; x < im.getWidth(); ++x)
      im.pix(x, y, Color((x % 256) / 255.0, (y % 256) / 255.0, ((x * 7 + y * 13 + (x * y) % 97) % 256) / 255.0));
}

// Draw cost (to glFinish) and the whole frame interval, over `frames` flips.
void drawFrames(Canvas& canvas, Image& im, int frames, const char* label) {
  std::vector<double> draw, frame;
  // The canvas keeps a running total, so the count for this call is the difference from this
  // starting value.
  const int failedBefore = canvas.getTotalFailedFrames();
  Steady::time_point last = Steady::now();
  for (int i = 0; i < frames; ++i) {
    canvas.clear(Color::black, Canvas::BACK);
    const Steady::time_point a = Steady::now();
    im.draw(256, 128);
    // GL may queue the drawing and return early; waiting here puts the rendering itself inside
    // a..b. The clear above falls outside that span but inside the frame interval.
    glFinish();
    const Steady::time_point b = Steady::now();
    canvas.flip();
    const Steady::time_point c = Steady::now();
    draw.push_back(ms(a, b));
    // Intervals run from one flip's return to the next. The first pass has no earlier flip to
    // measure from, so 600 frames give 599 intervals.
    if (i > 0) frame.push_back(ms(last, c));
    last = c;
  }
  std::printf("%s (%d frames)\n", label, frames);
  report("draw() + glFinish", draw);
  report("frame interval", frame);
  std::printf("  %-34s %d\n", "missed refresh periods", canvas.getTotalFailedFrames() - failedBefore);
}

// Includes starting the shell and the program. A command that fails or isn't found gives a
// non-zero status and returns -1, which callers must keep out of their samples.
double timeCommand(const std::string& cmd) {
  const Steady::time_point a = Steady::now();
  if (std::system(cmd.c_str()) != 0) return -1;
  return ms(a, Steady::now());
}

}  // namespace

int main(int argc, char** argv) {
  const int frames = argc > 1 ? std::atoi(argv[1]) : 600;
  const int reps = argc > 2 ? std::atoi(argv[2]) : 15;
  try {
    Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
    canvas.watchFPS();
    std::printf("canvas %dx%d at %.2f Hz\n", canvas.getWidth(), canvas.getHeight(), canvas.getRefreshRate());

    Image plain(512, 512, Image::RGB, Image::BYTE);
    pattern(plain);
    drawFrames(canvas, plain, frames, "512x512 RGB BYTE, plain draw()");

    Image quick(512, 512, Image::RGB, Image::BYTE);
    pattern(quick);
    const Steady::time_point q0 = Steady::now();
    // Timed apart from the frame loop, so this one-off cost does not appear in the quickened draw
    // figures.
    quick.quicken();
    glFinish();
    std::printf("quicken() of 512x512 once: %.1f ms\n", ms(q0, Steady::now()));
    drawFrames(canvas, quick, frames, "512x512 RGB BYTE, quickened draw()");

    // PNG files.
    char dirTemplate[] = "/tmp/oculomata-bench-XXXXXX";
    const std::string dir = mkdtemp(dirTemplate);
    const std::string source = dir + "/source.png", ours = dir + "/ours.png", theirs = dir + "/theirs.png";
    Image picture(1024, 768, Image::RGB, Image::BYTE);
    pattern(picture);
    picture.save(source);
    std::vector<double> load, save, both, convert, startup;
    for (int i = 0; i < reps; ++i) {
      // A fresh Image each time, so no repetition loads into one that already holds the picture.
      Image im;
      const Steady::time_point a = Steady::now();
      im.load(source);
      const Steady::time_point b = Steady::now();
      im.save(ours);
      const Steady::time_point c = Steady::now();
      load.push_back(ms(a, b));
      save.push_back(ms(b, c));
      both.push_back(ms(a, c));
      // One convert run both reads and writes, so its counterpart is load + save, not either
      // alone.
      const double t = timeCommand("convert '" + source + "' '" + theirs + "'");
      if (t >= 0) convert.push_back(t);
      // The cost of starting convert at all, on a 1-pixel picture.
      const double s0 = timeCommand("convert -size 1x1 xc:black '" + dir + "/dot.png'");
      if (s0 >= 0) startup.push_back(s0);
    }
    std::printf("1024x768 RGB PNG (%d repetitions)\n", reps);
    report("Image::load", load);
    report("Image::save", save);
    report("load + save", both);
    // Failed runs were dropped, so either list may be empty, and stats() can't take an empty one.
    if (!convert.empty()) report("convert in.png out.png (process)", convert);
    if (!startup.empty()) report("convert of a 1x1 picture (start-up)", startup);
    else std::printf("  convert not found\n");
    std::system(("rm -rf '" + dir + "'").c_str());
  } catch (const Exception& e) {
    std::printf("%s\n", e.to_s().c_str());
    return 1;
  }
  return 0;
}
