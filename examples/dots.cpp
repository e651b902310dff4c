// dots: a random-dot kinematogram. White dots in a circular aperture on a black screen; a
// share of them, the coherence, moves together in one direction while the others are
// replotted at random places every frame. The whole field goes to the screen in one call
// per frame (Canvas::dots), so twenty thousand dots cost little more than a few hundred.
//
// Each frame every dot is a signal dot with the probability of the coherence and moves
// one step; otherwise it is a noise dot and jumps to a random place in the aperture. A dot
// that has lived its lifetime (in frames) is replotted at random too. Signal dots that leave
// the aperture come back in on the opposite side, at the other end of their chord. Dots
// start on whole pixels, so every dot has the same shape and a step of whole pixels keeps it.
// The speed is set in degrees of visual angle per second (through setPhysicalSettings).
//
// Space freezes the field, and while it is frozen Return advances it by one frame; space
// again lets it run. The frame-rate readout shows in the top-right corner.
// Console (arrow keys): number of dots, coherence, direction, speed, dot size, lifetime.
// Escape ends.
#include <algorithm>
#include <cmath>
#include <vector>

#include <oculomata.h>

using namespace Oculomata;

static const ProgramHelp help(
    "A random-dot kinematogram: white dots in a circular aperture of 5 degrees radius on a\n"
    "black screen. A share of them, the coherence, moves together in one direction; the\n"
    "others are replotted at random every frame. The frame-rate readout shows top right.",
    "Space   freezes the field, or lets it run again\n"
    "Return  while frozen, advances the field by one frame\n"
    "Arrows  choose a console variable (up, down) and change it (left, right)\n"
    "Escape  ends the program",
    "Dots               the number of dots (2000; 1 to 20000)\n"
    "Coherence (%)      the share of signal dots (50)\n"
    "Direction (deg)    the signal's direction, counterclockwise from rightwards (0)\n"
    "Speed (deg/s)      the signal dots' speed (4.8)\n"
    "Dot size (px)      the dots' diameter (4)\n"
    "Lifetime (frames)  how long a dot lives before it is replotted (20)");

// The viewing geometry: the visible screen is 40 x 30 cm, seen from 57 cm.
const double kScreenWidthCm = 40.0, kScreenHeightCm = 30.0, kViewingDistanceCm = 57.0;
// The aperture's radius in degrees of visual angle.
const double kApertureRadiusDeg = 5.0;
const int kMaxDots = 20000;

struct Dot {
  double x, y;  // position relative to the aperture's centre, in pixels
  int age;      // frames lived
};

// A random place in the aperture of radius r, on a whole pixel.
void replot(Dot& d, double r) {
  do {
    d.x = std::floor(Oculomata::random(-r, r + 1));
    d.y = std::floor(Oculomata::random(-r, r + 1));
  } while (d.x * d.x + d.y * d.y > r * r);
}

void Dots() {
  int count = 2000;
  double coherence = 50;  // %
  double direction = 0;   // degrees, counterclockwise from rightwards
  double speed = 4.8;     // degrees per second
  double size = 4;        // dot diameter in pixels
  int lifetime = 20;      // frames
  Range n, c, a, s, z, l;
  Independent << count | "Dots" | (1 <= n <= kMaxDots) | 1000 | 100;
  Independent << coherence | "Coherence (%)" | (0.0 <= c <= 100.0) | 25.0 | 5.0;
  Independent << direction | "Direction (deg)" | (0.0 <= a <= 359.0) | 90.0 | 15.0;
  Independent << speed | "Speed (deg/s)" | (0.0 <= s <= 30.0) | 2.4 | 0.6;
  Independent << size | "Dot size (px)" | (1.0 <= z <= 12.0) | 2.0 | 1.0;
  Independent << lifetime | "Lifetime (frames)" | (1 <= l <= 600) | 10 | 1;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.setPhysicalSettings(kScreenWidthCm, kScreenHeightCm, kViewingDistanceCm, canvas.getWidth(),
                             canvas.getHeight());
  canvas.showFPS();
  const double cx = canvas.getHcenter(), cy = canvas.getVcenter();
  const double radius = canvas.horizontalArcdegToPixel(2 * kApertureRadiusDeg) / 2;
  const double pixelsPerDegree = canvas.horizontalArcdegToPixel(1.0);

  // Every dot there may ever be, so that changing the count allocates nothing.
  std::vector<Dot> dots(kMaxDots);
  for (Dot& d : dots) {
    replot(d, radius);
    d.age = Oculomata::random(lifetime);
  }
  std::vector<Point> centres;
  centres.reserve(kMaxDots);
  bool frozen = false;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    if (Input::get(Keyboard::SPACE, Keyboard::PUSHED)) frozen = !frozen;
    const bool advance = !frozen || Input::get(Keyboard::RETURN, Keyboard::PUSHED);
    if (advance) {
      // One frame's step, in pixels, with y growing downwards.
      const double step = speed * pixelsPerDegree / canvas.getRefreshRate();
      const double ux = std::cos(direction * PI / 180), uy = -std::sin(direction * PI / 180);
      const double dx = step * ux, dy = step * uy;
      for (int i = 0; i < count; ++i) {
        Dot& d = dots[i];
        if (++d.age >= lifetime) {
          d.age = 0;
          replot(d, radius);
        } else if (Oculomata::random(100.0) < coherence) {
          d.x += dx;
          d.y += dy;
          if (d.x * d.x + d.y * d.y > radius * radius) {
            // Back in on the far side: along its chord (the line of motion through it) the
            // dot goes back by the chord's length, as far past the far end as it went out.
            const double across = d.x * -uy + d.y * ux;
            const double chord = 2 * std::sqrt(std::max(0.0, radius * radius - across * across));
            d.x -= chord * ux;
            d.y -= chord * uy;
            if (d.x * d.x + d.y * d.y > radius * radius) replot(d, radius);  // a chord shorter than a step
          }
        } else {
          replot(d, radius);
        }
      }
    }

    centres.clear();
    for (int i = 0; i < count; ++i) centres.emplace_back(cx + dots[i].x, cy + dots[i].y);
    canvas.clear(Color::black, Canvas::BACK);
    canvas.dots(centres, size, Color::white, ROUND_DOT);
    canvas.flip();
  }
}

void oculomata_main() {
  Oculomata::initialize();
  Procedure p;
  p.setDesign(Procedure::DEMO);  // the console is drawn over every frame
  p.setProcedure(Dots);
  p.run();
}
