// dots: a random-dot kinematogram. White dots in a circular aperture on a black screen; a
// share of them, the coherence, moves together in one direction while the others are
// replotted at random places every frame. The field is a DotField: it steps its dots each
// frame and draws them with one Canvas::dots call, so twenty thousand dots cost little more
// than a few hundred.
//
// Each frame a new set of dots, round(coherence x number), carries the signal and moves
// one step (DotField::DIFFERENT); the others are noise and jump to a random place in the
// aperture (DotField::POSITION). A dot that has lived its lifetime (in frames) is reborn at
// a random place, and so is a signal dot whose step would leave the aperture. The console
// variables are handed to the field every frame; a setter only changes what it names.
// The speed is set in degrees of visual angle per second (through setPhysicalSettings).
//
// Space freezes the field, and while it is frozen Return advances it by one frame; space
// again lets it run. The frame-rate readout shows in the top-right corner.
// Console (arrow keys): number of dots, coherence, direction, speed, dot size, lifetime.
// Escape ends.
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
    "Speed (deg/s)      the signal dots' speed (4.8; 0.6 to 30)\n"
    "Dot size (px)      the dots' diameter (4)\n"
    "Lifetime (frames)  how long a dot lives before it is replotted (20)");

// The viewing geometry: the visible screen is 40 x 30 cm, seen from 57 cm.
const double kScreenWidthCm = 40.0, kScreenHeightCm = 30.0, kViewingDistanceCm = 57.0;
// The aperture's radius in degrees of visual angle.
const double kApertureRadiusDeg = 5.0;
const int kMaxDots = 20000;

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
  Independent << speed | "Speed (deg/s)" | (0.6 <= s <= 30.0) | 2.4 | 0.6;  // a field always moves
  Independent << size | "Dot size (px)" | (1.0 <= z <= 12.0) | 2.0 | 1.0;
  Independent << lifetime | "Lifetime (frames)" | (1 <= l <= 600) | 10 | 1;

  Canvas canvas(1024, 768, 32, 60.0, Canvas::FULLSCREEN);
  canvas.setPhysicalSettings(kScreenWidthCm, kScreenHeightCm, kViewingDistanceCm, canvas.getWidth(),
                             canvas.getHeight());
  canvas.showFPS();
  const double pixelsPerDegree = canvas.horizontalArcdegToPixel(1.0);
  // One frame's step in pixels.
  auto pixelsPerFrame = [&] { return speed * pixelsPerDegree / canvas.getRefreshRate(); };

  DotField::Settings settings;
  settings.count = kMaxDots;  // the largest field first, so that a larger count later allocates nothing
  settings.diameter = size;
  settings.fieldSize = canvas.horizontalArcdegToPixel(2 * kApertureRadiusDeg);  // at the canvas's centre
  settings.direction = direction;
  settings.speed = pixelsPerFrame();
  settings.coherence = coherence / 100;
  settings.signal = DotField::DIFFERENT;
  settings.noise = DotField::POSITION;
  settings.lifetime = lifetime;
  DotField field(settings);
  field.setCount(count);
  bool frozen = false;

  while (!Input::get(Keyboard::ESCAPE, Keyboard::PUSHED)) {
    if (Input::get(Keyboard::SPACE, Keyboard::PUSHED)) frozen = !frozen;
    field.setCount(count)
        .setCoherence(coherence / 100)
        .setDirection(direction)
        .setSpeed(pixelsPerFrame())
        .setDiameter(size)
        .setLifetime(lifetime);
    if (!frozen || Input::get(Keyboard::RETURN, Keyboard::PUSHED)) field.step();

    canvas.clear(Color::black, Canvas::BACK);
    field.draw(canvas);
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
