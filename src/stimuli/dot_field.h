#pragma once
// A random-dot kinematogram: dots in a circular or square aperture, a share of which (the
// coherence) moves together in one direction each frame while the others are noise, after
// Scase, Braddick & Raymond (1996). The field is drawn with one batched Canvas::dots call.
//
// Rules of a step:
//  - Signal dots. After each step(), exactly round(coherence × count) dots are signal
//    dots. Each moves by speed in direction, unless it is reborn in that step. With SAME
//    they are the same dots from step to step (while count and coherence stay); with
//    DIFFERENT they are drawn anew each step.
//  - Noise dots. DIRECTION: each keeps a random direction chosen at its birth and moves at
//    speed. POSITION: each gets a new random position in the aperture. WALK: each moves at
//    speed in a new random direction each step.
//  - Aperture. Every dot is always inside the aperture (a circle of diameter fieldSize or a
//    square of side fieldSize, edges included). A dot whose move would take it out is
//    reborn at a random position inside, as PsychoPy's DotStim does. A smaller or other
//    aperture set between steps rebirths the dots outside it at once.
//  - Lifetime. A dot lives lifetime frames: shown at its birth place and then moved
//    lifetime − 1 times, at the next step it is reborn at a random position (with
//    lifetime 1, every dot is reborn at every step). Ages are staggered at the start, and
//    whenever the lifetime is changed, so that rebirths are spread over frames. A reborn
//    dot also draws a new noise direction.
//  - Reproducible. The same seed and the same calls give the same positions, frame for
//    frame, on every platform: the field's generator is its own MT19937, seeded with the
//    seed (the framework's generator is drawn from only when the seed is 0, to choose one).
//  - Bad input. A negative count, a coherence outside [0, 1], a diameter, field size or
//    speed ≤ 0 or not finite, a lifetime of 0 or below −1, and a direction or centre that
//    is not finite throw "ARGUMENT ERROR" naming the field and the value, from the
//    constructor and the setters alike; the field is then left as it was.
//  - Coordinates. Canvas y grows downwards: a direction of 90° (upwards on the screen)
//    moves dots towards −y. positions() are relative to the aperture's centre; draw puts
//    them at the centre (the canvas's own centre when centre is (0, 0)).
// Changing a parameter between frames costs no more than a step: nothing is rebuilt but
// what the change touches. Once the field has held its largest count, step() and draw()
// allocate nothing. Main thread only, as drawing is.
#include <cstdint>
#include <vector>

#include "canvas/canvas.h"
#include "core/color.h"
#include "core/mt19937_generator.h"
#include "core/point.h"

namespace Oculomata {

class DotField {
public:
  // The aperture's shape: a circle of diameter fieldSize, or a square of side fieldSize.
  enum Aperture { CIRCLE, SQUARE };
  // Whether the same dots carry the signal every frame, or new ones each frame.
  enum Signal { SAME, DIFFERENT };
  // How noise dots move (Scase, Braddick & Raymond, 1996): each in its own direction kept
  // from birth, to a new random position, or in a new random direction each step.
  enum Noise { DIRECTION, POSITION, WALK };

  // Everything that makes a field, with its defaults.
  struct Settings {
    int count = 100;                    // the number of dots, 0 or more
    double diameter = 4;                // each dot's, in pixels
    DotShape shape = ROUND_DOT;         // as Canvas::dots draws it
    Color color = Color::white;         // every dot's colour
    Point centre;                       // the aperture's centre; (0, 0) means the canvas's centre
    double fieldSize = 200;             // the aperture's diameter (CIRCLE) or side (SQUARE), in pixels
    Aperture aperture = CIRCLE;         // the aperture's shape
    double direction = 0;               // degrees; 0 is rightward, 90 upward on the screen
    double speed = 2;                   // pixels per frame
    double coherence = 0.5;             // fraction of dots that carry the signal, 0 to 1
    Signal signal = SAME;               // the same signal dots every step, or new ones
    Noise noise = DIRECTION;            // how noise dots move
    int lifetime = -1;                  // frames a dot lives before it is reborn; -1 for ever
    uint32_t seed = 0;                  // 0: drawn from the framework's generator, then reported by seed()
  };

  // A field of s.count dots at random positions in the aperture (the default settings
  // without one); throws for bad settings.
  DotField();
  explicit DotField(const Settings& s);

  // Moves every dot by one frame, by the rules above.
  void step();
  // Draws the dots at the aperture's centre on c, in one batched Canvas::dots call.
  void draw(Canvas& c) const;
  // The same on the default canvas (Display); nothing without one.
  void draw() const;

  // Each dot's centre relative to the aperture's centre, in pixels (y downwards).
  const std::vector<Point>& positions() const { return positions_; }
  // Which dots moved as signal at the last step (before the first step, those chosen to).
  const std::vector<bool>& signalDots() const { return signal_; }
  // The seed the field's generator started from (the drawn one when Settings::seed was 0).
  uint32_t seed() const { return seed_; }
  // The settings in force (seed as given, 0 when drawn).
  const Settings& settings() const { return s_; }

  // Setters, each checked as the constructor checks, each returning the field for chaining.
  // A new count keeps the dots there are and adds new ones at random positions, or drops
  // the last ones; a new seed starts the field afresh from it, as the constructor does.
  DotField& setCount(int count);
  DotField& setDiameter(double diameter);
  DotField& setShape(DotShape shape);
  DotField& setColor(const Color& color);
  DotField& setCentre(const Point& centre);
  DotField& setFieldSize(double fieldSize);
  DotField& setAperture(Aperture aperture);
  DotField& setDirection(double degrees);
  DotField& setSpeed(double speed);
  DotField& setCoherence(double coherence);
  DotField& setSignal(Signal signal);
  DotField& setNoise(Noise noise);
  DotField& setLifetime(int lifetime);
  DotField& setSeed(uint32_t seed);

private:
  // Throws "ARGUMENT ERROR" for a setting out of its range.
  static void check(const Settings& s);
  // A uniform draw in [0, 1) from the field's generator.
  double uniform();
  // A uniform position in the aperture, and a uniform unit vector.
  Point randomPosition();
  Point randomDirection();
  // Dot i born anew: position, noise direction and age 1.
  void rebirth(size_t i);
  // Adds dots up to count at random, or drops those beyond it.
  void resize(int count);
  // Ages spread over 1 to lifetime (all 1 when the lifetime is -1).
  void staggerAges();
  // Whether a point relative to the centre lies in the aperture.
  bool inside(const Point& p) const;
  // Rebirths the dots outside the aperture.
  void rebirthOutside();
  // The signal flags from the first round(coherence × count) entries of order_.
  void markSignal();
  // Starts the field from the seed: generator, dots, ages and the signal order.
  void start();

  Settings s_;
  uint32_t seed_ = 0;
  MT19937::Generator generator_;
  std::vector<Point> positions_;  // relative to the aperture's centre
  std::vector<Point> heading_;    // each dot's noise direction, a unit vector
  std::vector<int> age_;          // frames lived in the current life, from 1
  std::vector<uint32_t> order_;   // a permutation of the dots: the first ones carry the signal
  std::vector<bool> signal_;
  Point stepVector_;              // speed in direction, y downwards
  mutable std::vector<Point> drawn_;  // the canvas positions of the last draw, reused
};

}  // namespace Oculomata
