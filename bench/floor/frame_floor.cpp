// The floor: the demonstration's frame drawn by a bare GL + GLX program, without the
// framework, paced at 60 Hz by sleeping until each tick. Its CPU per frame is what the
// renderer itself costs for these pixels; the benchmarks print theirs against it.
//   frame_floor demo [frames]   AmbDemo's frame: black, fixation, 100 bars every other
//                               frame, the console's background, six labels and values
//   frame_floor bench [frames]  the frame benchmark's frame: 100 bars every frame, two
//                               labels and two numbers
//   frame_floor empty [frames]  a clear to grey and the swap: the floor of the stimuli
//                               benchmarks' empty frame
// Prints one line: "floor <mode>: <frames> frames, CPU per frame <ms> ms, ...", the main
// thread's share last.
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "canvas/font_minimum_glyphs.h"

namespace {
const int W = 1024, H = 768;

double cpuSeconds(int who = RUSAGE_SELF) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec * 1e-6;
}

uint64_t nowNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000000000ull + static_cast<uint64_t>(ts.tv_nsec);
}

void rect(int l, int t, int r, int b) { glRecti(l, t, r + 1, b + 1); }

// Bitmap-font text as quads of its set pixels, bottom (descender) row on row y.
void text(const char* s, int x, int y) {
  using Oculomata::FontMinimum::font_minimum_GEN;
  using Oculomata::FontMinimum::font_minimum_proportion;
  glBegin(GL_QUADS);
  for (; *s; ++s) {
    const int c = *s & 0x7f, w = font_minimum_proportion[c];
    for (int r = 0; r < 7; ++r) {
      const unsigned bits = font_minimum_GEN[7 * c + r];
      for (int b = 0; b < w;) {  // one quad per run of set pixels in the row
        if (!(bits & (0x80u >> b))) {
          ++b;
          continue;
        }
        int e = b;
        while (e < w && (bits & (0x80u >> e))) ++e;
        const int py = y - 6 + r;
        glVertex2i(x + b, py);
        glVertex2i(x + e, py);
        glVertex2i(x + e, py + 1);
        glVertex2i(x + b, py + 1);
        b = e;
      }
    }
    x += w + 1;
  }
  glEnd();
}

// Digits as seven-segment lines, right-aligned: the last cell begins at x - 12.
void number(int value, int x, int y) {
  static const int seg[7][4] = {{1, -16, 8, -16}, {0, -15, 0, -8}, {8, -15, 8, -8}, {1, -8, 8, -8},
                                {0, -7, 0, 0},    {8, -7, 8, 0},    {1, 0, 8, 0}};
  static const int mask[10] = {0x77, 0x24, 0x5d, 0x6d, 0x2e, 0x6b, 0x7b, 0x27, 0x7f, 0x2f};
  char digits[16];
  const int n = std::snprintf(digits, sizeof digits, "%d", value);
  glBegin(GL_LINES);
  for (int i = n - 1, cx = x - 12; i >= 0; --i, cx -= 12) {
    const int m = digits[i] == '-' ? 0x08 : mask[digits[i] - '0'];
    for (int s = 0; s < 7; ++s)
      if (m & (1 << s)) {
        glVertex2i(cx + seg[s][0], y + seg[s][1]);
        glVertex2i(cx + seg[s][2], y + seg[s][3]);
      }
  }
  glEnd();
}

void bars(int frame, int count) {
  for (int i = 0; i < count; ++i) {
    const int step = (frame + i * 7) % 50;
    const int x = 112 + i * 8 + step % 4 - 3, y = (i % 2 ? 284 + step : 484 - step) - 20;
    if (i % 2) glColor4f(1, 0, 0, 1); else glColor4f(0, 1, 0, 1);
    rect(x, y, x + 5, y + 39);
  }
}

void demoFrame(int frame) {
  glColor4f(1, 1, 1, 1);
  rect(510, 382, 514, 386);
  if (frame % 2 == 0) bars(frame, 100);
  static const char* const labels[6] = {"Path-length Ratio", "Bar Width", "SOA", "Eccentricity",
                                        "Motion Direction", "Green luminance"};
  static const int values[6] = {1, 6, 2, 80, 1, 1};
  glColor4f(0, 0, 0, 0.5f);
  rect(0, 0, 199, 299);
  for (int k = 0; k < 6; ++k) {
    glColor4f(1, 1, 1, k == 0 ? 1.0f : 0.5f);
    text(labels[k], 30, 50 * k + 30);
    number(values[k], 190, 50 * k + 30);
  }
}

void benchFrame(int frame) {
  glColor4f(1, 1, 1, 1);
  rect(510, 382, 514, 386);
  bars(frame, 100);
  glColor4f(1, 1, 1, 1);
  text("Bar Width", 10, 20);
  number(6, 100, 40);
  text("SOA", 10, 70);
  number(frame, 100, 90);
}
}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 && (std::strcmp(argv[1], "bench") == 0 || std::strcmp(argv[1], "empty") == 0)
                         ? argv[1]
                         : "demo";
  const bool demo = std::strcmp(mode, "demo") == 0, empty = std::strcmp(mode, "empty") == 0;
  const int frames = argc > 2 ? std::max(2, std::atoi(argv[2])) : 600;
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) {
    std::fprintf(stderr, "no X display\n");
    return 1;
  }
  int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
  XVisualInfo* vi = glXChooseVisual(d, DefaultScreen(d), attributes);
  if (!vi) return 1;
  XSetWindowAttributes swa{};
  swa.colormap = XCreateColormap(d, RootWindow(d, vi->screen), vi->visual, AllocNone);
  swa.override_redirect = True;
  const Window win = XCreateWindow(d, RootWindow(d, vi->screen), 0, 0, W, H, 0, vi->depth, InputOutput,
                                   vi->visual, CWColormap | CWOverrideRedirect, &swa);
  XMapWindow(d, win);
  GLXContext ctx = glXCreateContext(d, vi, nullptr, True);
  glXMakeCurrent(d, win, ctx);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, W, H, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glTranslated(0.375, 0.375, 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  if (empty)
    glClearColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1);
  else
    glClearColor(0, 0, 0, 1);
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);

  const uint64_t period = 1000000000ull / 60;
  uint64_t tick = nowNs();
  std::vector<double> intervals;
  intervals.reserve(static_cast<size_t>(frames));
  const int warmup = 30;
  double cpu0 = 0, main0 = 0, last = 0;
  for (int f = -warmup; f < frames; ++f) {
    if (f == 0) {
      cpu0 = cpuSeconds();
      main0 = cpuSeconds(RUSAGE_THREAD);
    }
    glClear(GL_COLOR_BUFFER_BIT);
    if (demo)
      demoFrame(f + warmup);
    else if (!empty)
      benchFrame(f + warmup);
    glXSwapBuffers(d, win);
    tick += period;
    const uint64_t now = nowNs();
    if (now > tick) tick += (now - tick) / period * period + period;  // late: the next tick
    timespec ts{static_cast<time_t>(tick / 1000000000ull), static_cast<long>(tick % 1000000000ull)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) != 0) {
    }
    const double t = nowNs() / 1e6;
    if (f > 0) intervals.push_back(t - last);
    last = t;
  }
  const double cpu = (cpuSeconds() - cpu0) * 1000.0 / frames;
  const double mainCpu = (cpuSeconds(RUSAGE_THREAD) - main0) * 1000.0 / frames;
  double sum = 0, sq = 0;
  for (double v : intervals) sum += v;
  const double mean = sum / intervals.size();
  for (double v : intervals) sq += (v - mean) * (v - mean);
  std::printf("floor %s: %d frames, CPU per frame %.3f ms, interval mean %.3f ms SD %.3f ms, main thread %.3f ms\n",
              mode, frames, cpu, mean, std::sqrt(sq / intervals.size()), mainCpu);
  glXMakeCurrent(d, None, nullptr);
  glXDestroyContext(d, ctx);
  XDestroyWindow(d, win);
  XCloseDisplay(d);
  return 0;
}
