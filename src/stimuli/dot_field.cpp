/*
 * Keeps a set of dots moving inside a circular or square aperture and hands them to a canvas.
 * start() seeds a private generator, resize() fills the parallel per-dot vectors and markSignal()
 * flags the signal dots; each step() then moves or rebirths the dots, and draw() shifts them to
 * canvas coordinates. The order and number of random draws are part of the result, so adding,
 * dropping or reordering one changes what a given seed shows. Index i means the same dot in every
 * per-dot vector, while order_ holds dot indices whose first entries carry the signal.
 */
#include "stimuli/dot_field.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>

#include "canvas/display.h"
#include "core/constants.h"
#include "core/exception.h"
#include "core/mt19937.h"

namespace Oculomata {

namespace {
const char* const kArgumentError = "ARGUMENT ERROR";

// Stream formatting keeps small values readable in messages: 1e-09 stays 1e-09, where
// std::to_string would show 0.000000.
std::string text(double v) {
  std::ostringstream o;
  o << v;
  return o.str();
}

[[noreturn]] void refuse(const std::string& message) {
  throw Exception(typeid(DotField), kArgumentError, message);
}

void checkPositive(const char* field, double v) {
  // The negated test also catches NaN; isfinite then leaves infinity to refuse.
  if (!(v > 0) || !std::isfinite(v))
    refuse(std::string("A dot field's ") + field + " must be a finite number above 0 (" + text(v) + " given).");
}

// speed in direction as a step with y growing downwards; whole quarter turns exactly.
Point stepOf(double degrees, double speed) {
  // fmod keeps the sign of its argument, so -90 stays -90 and becomes 270 below, which is
  // downwards; 450 becomes 90.
  double d = std::fmod(degrees, 360.0);
  if (d < 0) d += 360.0;
  // Quarter turns are spelled out because the cosine of a rounded PI / 2 is not exactly 0, and a
  // vertical motion would creep sideways.
  if (d == 0) return Point(speed, 0);
  if (d == 90) return Point(0, -speed);
  if (d == 180) return Point(-speed, 0);
  if (d == 270) return Point(0, speed);
  const double a = d * PI / 180.0;
  return Point(speed * std::cos(a), -speed * std::sin(a));
}
}  // namespace

// Changes nothing and throws at the first bad field, which lets the setters try a copy before
// touching the field.
void DotField::check(const Settings& s) {
  if (s.count < 0) refuse("A dot field's count must be 0 or more (" + std::to_string(s.count) + " given).");
  checkPositive("diameter", s.diameter);
  checkPositive("fieldSize", s.fieldSize);
  checkPositive("speed", s.speed);
  if (!(s.coherence >= 0 && s.coherence <= 1))
    refuse("A dot field's coherence must be from 0 to 1 (" + text(s.coherence) + " given).");
  if (s.lifetime == 0 || s.lifetime < -1)
    refuse("A dot field's lifetime must be 1 or more frames, or -1 for ever (" + std::to_string(s.lifetime) +
           " given).");
  if (!std::isfinite(s.direction))
    refuse("A dot field's direction must be a finite number of degrees (" + text(s.direction) + " given).");
  if (!std::isfinite(s.centre.x) || !std::isfinite(s.centre.y))
    refuse("A dot field's centre must be finite ((" + text(s.centre.x) + ", " + text(s.centre.y) + ") given).");
  if (s.shape != ROUND_DOT && s.shape != SQUARE_DOT)
    refuse("Unknown dot shape " + std::to_string(static_cast<int>(s.shape)) + " for a dot field.");
  if (s.aperture != CIRCLE && s.aperture != SQUARE)
    refuse("Unknown aperture " + std::to_string(static_cast<int>(s.aperture)) + " for a dot field.");
  if (s.signal != SAME && s.signal != DIFFERENT)
    refuse("Unknown signal rule " + std::to_string(static_cast<int>(s.signal)) + " for a dot field.");
  if (s.noise != DIRECTION && s.noise != POSITION && s.noise != WALK)
    refuse("Unknown noise rule " + std::to_string(static_cast<int>(s.noise)) + " for a dot field.");
}

DotField::DotField() : DotField(Settings()) {}

DotField::DotField(const Settings& s) : s_(s) {
  // Must precede start(): resize() casts the count to an unsigned size, so a negative one would
  // ask for an enormous field.
  check(s_);
  stepVector_ = stepOf(s_.direction, s_.speed);
  start();
}

void DotField::start() {
  // s_.seed keeps the 0 it was given while seed_ takes the drawn value, so passing seed() to
  // setSeed() repeats the run.
  seed_ = s_.seed;
  while (seed_ == 0) seed_ = MT19937::genrand_int32();
  generator_.init_genrand(seed_);
  // Emptying the vectors makes resize() treat every dot as new and build the order from nothing.
  positions_.clear();
  heading_.clear();
  age_.clear();
  order_.clear();
  resize(s_.count);
  staggerAges();
  markSignal();
}

// Dividing by 2^32 keeps the result below 1: the largest draw, 4294967295, gives just under 1.
double DotField::uniform() { return generator_.genrand_int32() * (1.0 / 4294967296.0); }

Point DotField::randomPosition() {
  const double h = s_.fieldSize / 2;
  if (s_.aperture == SQUARE) {
    // x is drawn in its own statement because C++ does not fix the order in which function
    // arguments are evaluated; two draws in one call could swap x and y between compilers.
    const double x = (2 * uniform() - 1) * h;
    return Point(x, (2 * uniform() - 1) * h);
  }
  for (;;) {
    const double x = (2 * uniform() - 1) * h, y = (2 * uniform() - 1) * h;
    // Points of the bounding square outside the circle are drawn again, which keeps the density
    // even. With h = 100, (80, 70) is rejected since 11300 exceeds 10000. About 79% of tries
    // succeed.
    if (x * x + y * y <= h * h) return Point(x, y);
  }
}

Point DotField::randomDirection() {
  for (;;) {
    const double a = 2 * uniform() - 1, b = 2 * uniform() - 1, r2 = a * a + b * b;
    // Only points in the unit disc are kept, since the square's corners would favour diagonals.
    // The lower bound avoids dividing by a length near 0. For example, (0.3, 0.4) has length 0.5
    // and gives (0.6, 0.8).
    if (r2 <= 1 && r2 > 1e-12) {
      const double r = std::sqrt(r2);
      return Point(a / r, b / r);
    }
  }
}

bool DotField::inside(const Point& p) const {
  const double h = s_.fieldSize / 2;
  if (s_.aperture == SQUARE) return std::fabs(p.x) <= h && std::fabs(p.y) <= h;
  return p.x * p.x + p.y * p.y <= h * h;
}

// The heading is drawn whatever the noise rule, so a later switch to DIRECTION finds one ready for
// each dot.
void DotField::rebirth(size_t i) {
  positions_[i] = randomPosition();
  heading_[i] = randomDirection();
  age_[i] = 1;
}

// Works from the present vector size and not from s_.count. Callers must run markSignal()
// afterwards, because the flags are only resized here.
void DotField::resize(int count) {
  const size_t n = static_cast<size_t>(count), had = positions_.size();
  if (n < had) {
    positions_.resize(n);
    heading_.resize(n);
    age_.resize(n);
    // Removing the dropped indices leaves a permutation of those that remain: 3 0 2 1 cut to two
    // dots becomes 0 1.
    order_.erase(std::remove_if(order_.begin(), order_.end(), [n](uint32_t i) { return i >= n; }), order_.end());
  } else {
    positions_.resize(n);
    heading_.resize(n);
    age_.resize(n);
    order_.reserve(n);
    for (size_t i = had; i < n; i++) {
      rebirth(i);
      // Replaces the age of 1 from rebirth(), so dots added together do not all expire on the same
      // step.
      if (s_.lifetime > 0) age_[i] = 1 + static_cast<int>(generator_.below(static_cast<uint32_t>(s_.lifetime)));
      // Inside-out shuffle: the order stays a uniform permutation as it grows.
      order_.push_back(static_cast<uint32_t>(i));
      std::swap(order_[i], order_[generator_.below(static_cast<uint32_t>(i + 1))]);
    }
  }
  signal_.resize(n);
}

void DotField::staggerAges() {
  for (int& a : age_) a = s_.lifetime > 0 ? 1 + static_cast<int>(generator_.below(static_cast<uint32_t>(s_.lifetime))) : 1;
}

void DotField::rebirthOutside() {
  for (size_t i = 0; i < positions_.size(); i++)
    if (!inside(positions_[i])) rebirth(i);
}

void DotField::markSignal() {
  const size_t n = positions_.size();
  // Halves round away from zero: 0.5 of 5 dots is 2.5, giving 3. Coherence is at most 1, so k
  // never exceeds n and the indexing below stays in range.
  const size_t k = static_cast<size_t>(std::llround(s_.coherence * static_cast<double>(n)));
  std::fill(signal_.begin(), signal_.end(), false);
  for (size_t j = 0; j < k; j++) signal_[order_[j]] = true;
}

void DotField::step() {
  const size_t n = positions_.size();
  if (s_.signal == DIFFERENT) {
    // A partial Fisher–Yates shuffle: the first k places of the order take new dots.
    const size_t k = static_cast<size_t>(std::llround(s_.coherence * static_cast<double>(n)));
    // With 5 dots and k = 2, place 0 swaps with one of places 0 to 4, then place 1 with one of 1
    // to 4. Since j stays below n, the range n - j is at least 1.
    for (size_t j = 0; j < k; j++)
      std::swap(order_[j], order_[j + generator_.below(static_cast<uint32_t>(n - j))]);
  }
  markSignal();
  const int lifetime = s_.lifetime;
  const double speed = s_.speed;
  for (size_t i = 0; i < n; i++) {
    if (lifetime > 0) {
      // With lifetime 3, a dot born at age 1 moves at two steps, reaching 3, and is reborn at the
      // third. The continue shows it at its birth place, unmoved, even if it is a signal dot.
      if (age_[i] >= lifetime) {
        rebirth(i);
        continue;
      }
      ++age_[i];
    }
    Point p = positions_[i];
    if (signal_[i]) {
      p.x += stepVector_.x;
      p.y += stepVector_.y;
    } else if (s_.noise == DIRECTION) {
      p.x += speed * heading_[i].x;
      p.y += speed * heading_[i].y;
    } else if (s_.noise == POSITION) {
      // Only the position changes; age and heading carry on. The new place is already inside, so
      // the aperture test is skipped.
      positions_[i] = randomPosition();
      continue;
    } else {
      const Point d = randomDirection();
      p.x += speed * d.x;
      p.y += speed * d.y;
    }
    if (inside(p)) {
      positions_[i] = p;
    } else {
      // Leaving the aperture also restarts the age. In a circle of radius 100, a dot at (99, 0)
      // moving by (2, 0) would reach 101 and is reborn.
      rebirth(i);
    }
  }
}

void DotField::draw(Canvas& c) const {
  // As (0, 0) stands for the canvas's centre, the aperture cannot be centred on the canvas point
  // (0, 0) itself.
  const bool atCanvasCentre = s_.centre.x == 0 && s_.centre.y == 0;
  const Point centre = atCanvasCentre ? c.getCenter() : s_.centre;
  drawn_.resize(positions_.size());
  for (size_t i = 0; i < positions_.size(); i++) drawn_[i].set(centre.x + positions_[i].x, centre.y + positions_[i].y);
  c.dots(drawn_, s_.diameter, s_.color, s_.shape);
}

void DotField::draw() const {
  if (Canvas* c = Display::target()) draw(*c);
}

// --- setters: each checks a copy of the settings, so that a refused value changes nothing ---

DotField& DotField::setCount(int count) {
  Settings s = s_;
  s.count = count;
  check(s);
  resize(count);
  s_.count = count;
  // The number of signal dots follows the count: at coherence 0.5, going from 100 dots to 50 takes
  // it from 50 to 25.
  markSignal();
  return *this;
}

DotField& DotField::setDiameter(double diameter) {
  Settings s = s_;
  s.diameter = diameter;
  check(s);
  s_.diameter = diameter;
  return *this;
}

DotField& DotField::setShape(DotShape shape) {
  Settings s = s_;
  s.shape = shape;
  check(s);
  s_.shape = shape;
  return *this;
}

DotField& DotField::setColor(const Color& color) {
  s_.color = color;
  return *this;
}

DotField& DotField::setCentre(const Point& centre) {
  Settings s = s_;
  s.centre = centre;
  check(s);
  s_.centre = centre;
  return *this;
}

DotField& DotField::setFieldSize(double fieldSize) {
  Settings s = s_;
  s.fieldSize = fieldSize;
  check(s);
  // Compared before the old size is overwritten. A larger field leaves the dots where they are,
  // and the new margin fills only as they move or are reborn.
  const bool smaller = fieldSize < s_.fieldSize;
  s_.fieldSize = fieldSize;
  if (smaller) rebirthOutside();
  return *this;
}

DotField& DotField::setAperture(Aperture aperture) {
  Settings s = s_;
  s.aperture = aperture;
  check(s);
  const bool changed = aperture != s_.aperture;
  s_.aperture = aperture;
  if (changed) rebirthOutside();
  return *this;
}

DotField& DotField::setDirection(double degrees) {
  Settings s = s_;
  s.direction = degrees;
  check(s);
  s_.direction = degrees;
  // stepVector_ is derived from direction and speed together, so a change of either must recompute
  // it.
  stepVector_ = stepOf(s_.direction, s_.speed);
  return *this;
}

DotField& DotField::setSpeed(double speed) {
  Settings s = s_;
  s.speed = speed;
  check(s);
  s_.speed = speed;
  stepVector_ = stepOf(s_.direction, s_.speed);
  return *this;
}

DotField& DotField::setCoherence(double coherence) {
  Settings s = s_;
  s.coherence = coherence;
  check(s);
  s_.coherence = coherence;
  // The order is kept, so raising coherence from 0.2 to 0.4 with 100 dots keeps the 20 signal dots
  // and adds 20.
  markSignal();
  return *this;
}

DotField& DotField::setSignal(Signal signal) {
  Settings s = s_;
  s.signal = signal;
  check(s);
  s_.signal = signal;
  return *this;
}

DotField& DotField::setNoise(Noise noise) {
  Settings s = s_;
  s.noise = noise;
  check(s);
  s_.noise = noise;
  return *this;
}

DotField& DotField::setLifetime(int lifetime) {
  Settings s = s_;
  s.lifetime = lifetime;
  check(s);
  const bool changed = lifetime != s_.lifetime;
  s_.lifetime = lifetime;
  // Skipped for an unchanged lifetime, since staggering draws from the generator and would alter
  // the sequence that follows.
  if (changed) staggerAges();
  return *this;
}

DotField& DotField::setSeed(uint32_t seed) {
  // Any 32-bit value is acceptable, so nothing is checked. It must be stored first because start()
  // reads it.
  s_.seed = seed;
  start();
  return *this;
}

}  // namespace Oculomata
