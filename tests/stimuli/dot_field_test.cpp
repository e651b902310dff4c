// DotField's rules, step by step: how many dots carry the signal and how far they move,
// how noise dots move, the aperture, lifetimes, seeds, the setters and bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/constants.h"
#include "core/exception.h"
#include "core/mt19937.h"
#include "stimuli/dot_field.h"

using namespace Oculomata;

namespace {

using Settings = DotField::Settings;

bool inside(const Settings& s, const Point& p) {
  const double h = s.fieldSize / 2;
  if (s.aperture == DotField::SQUARE) return std::fabs(p.x) <= h && std::fabs(p.y) <= h;
  return p.x * p.x + p.y * p.y <= h * h;
}

// The signal step as the header gives it: speed in direction, 90 degrees towards -y.
Point signalStep(const Settings& s) {
  const double a = s.direction * PI / 180;
  return Point(s.speed * std::cos(a), -s.speed * std::sin(a));
}

bool near(const Point& a, const Point& b) { return std::fabs(a.x - b.x) < 1e-9 && std::fabs(a.y - b.y) < 1e-9; }

Point minus(const Point& a, const Point& b) { return Point(a.x - b.x, a.y - b.y); }
Point plus(const Point& a, const Point& b) { return Point(a.x + b.x, a.y + b.y); }

int signalCount(const DotField& f) {
  const std::vector<bool>& s = f.signalDots();
  return static_cast<int>(std::count(s.begin(), s.end(), true));
}

// How close p lies to the aperture's edge, from inside.
double toEdge(const Settings& s, const Point& p) {
  const double h = s.fieldSize / 2;
  if (s.aperture == DotField::SQUARE) return std::min(h - std::fabs(p.x), h - std::fabs(p.y));
  return h - std::hypot(p.x, p.y);
}

struct Case {
  int count;
  double coherence;
  DotField::Signal signal;
  DotField::Noise noise;
  int lifetime;
  DotField::Aperture aperture;
  double direction;
};

std::string name(const Case& c) {
  return "count " + std::to_string(c.count) + ", coherence " + std::to_string(c.coherence) +
         (c.signal == DotField::SAME ? ", SAME" : ", DIFFERENT") +
         (c.noise == DotField::DIRECTION ? ", DIRECTION" : c.noise == DotField::POSITION ? ", POSITION" : ", WALK") +
         ", lifetime " + std::to_string(c.lifetime) + (c.aperture == DotField::CIRCLE ? ", CIRCLE" : ", SQUARE") +
         ", direction " + std::to_string(c.direction);
}

Settings settingsOf(const Case& c) {
  Settings s;
  s.count = c.count;
  s.coherence = c.coherence;
  s.signal = c.signal;
  s.noise = c.noise;
  s.lifetime = c.lifetime;
  s.aperture = c.aperture;
  s.direction = c.direction;
  s.speed = 3;
  s.fieldSize = 120;
  s.seed = 11;
  return s;
}

const Case kCases[] = {
    {0, 0.5, DotField::SAME, DotField::DIRECTION, -1, DotField::CIRCLE, 0},
    {1, 0.5, DotField::SAME, DotField::DIRECTION, -1, DotField::CIRCLE, 0},  // 0.5 rounds to 1
    {1, 0.49, DotField::DIFFERENT, DotField::WALK, -1, DotField::SQUARE, 90},
    {10, 0.25, DotField::SAME, DotField::POSITION, -1, DotField::CIRCLE, 90},  // 2.5 rounds to 3
    {10, 0.25, DotField::DIFFERENT, DotField::DIRECTION, 4, DotField::SQUARE, 180},
    {333, 0.5, DotField::SAME, DotField::WALK, -1, DotField::CIRCLE, 270},
    {333, 0.5, DotField::DIFFERENT, DotField::POSITION, 1, DotField::CIRCLE, 45},
    {1000, 0, DotField::SAME, DotField::DIRECTION, -1, DotField::SQUARE, 30},
    {1000, 0.999, DotField::DIFFERENT, DotField::DIRECTION, -1, DotField::CIRCLE, -120},
    {1000, 1, DotField::SAME, DotField::WALK, 10, DotField::SQUARE, 400},
    {1000, 0.3, DotField::DIFFERENT, DotField::WALK, 3, DotField::CIRCLE, 12.5},
};

}  // namespace

// Each step: exactly round(coherence × count) signal dots, each moved by the signal step or
// reborn, and reborn only where its move left the aperture or its life was over; noise
// dots move by their rule.
TEST(DotField, SignalAndNoiseDotsMoveByTheirRules) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(name(c));
    const Settings s = settingsOf(c);
    DotField f(s);
    const Point step = signalStep(s);
    const int expectedSignal = static_cast<int>(std::llround(c.coherence * c.count));
    std::vector<Point> before = f.positions(), heading(c.count);
    std::vector<bool> headingKnown(c.count, false);
    int rebornInside = 0, noiseMoves = 0, noiseJumps = 0;
    for (int t = 0; t < 60; ++t) {
      f.step();
      const std::vector<Point>& after = f.positions();
      ASSERT_EQ(static_cast<int>(after.size()), c.count);
      ASSERT_EQ(signalCount(f), expectedSignal) << "step " << t;
      for (int i = 0; i < c.count; ++i) {
        const Point d = minus(after[i], before[i]);
        const bool exits = !inside(s, plus(before[i], step));
        if (f.signalDots()[i]) {
          if (!near(d, step)) {
            ASSERT_TRUE(exits || c.lifetime > 0) << "signal dot " << i << " at step " << t << " did not move";
            if (!exits) ++rebornInside;
          }
          headingKnown[i] = false;  // a signal dot's noise heading is not seen
          continue;
        }
        const double length = std::hypot(d.x, d.y);
        switch (c.noise) {
          case DotField::DIRECTION:
            // The same vector as the last time it moved as noise, or reborn at the edge.
            if (headingKnown[i] && c.lifetime < 0 && !near(d, heading[i])) {
              ASSERT_FALSE(inside(s, plus(before[i], heading[i]))) << "noise dot " << i << " changed direction";
              headingKnown[i] = false;
            } else if (std::fabs(length - s.speed) < 1e-9) {
              heading[i] = d, headingKnown[i] = true, ++noiseMoves;
            }
            break;
          case DotField::WALK:
            if (std::fabs(length - s.speed) < 1e-9) {
              ++noiseMoves;
            } else if (c.lifetime < 0) {
              ASSERT_LT(toEdge(s, before[i]), s.speed) << "noise dot " << i << " jumped away from the edge";
            }
            break;
          case DotField::POSITION:
            ASSERT_FALSE(near(d, step));
            noiseJumps += std::fabs(length - s.speed) > 1e-9;
            break;
        }
      }
      before = after;
    }
    if (c.lifetime < 0) {
      EXPECT_EQ(rebornInside, 0);
    }
    const int noiseDots = c.count - expectedSignal;
    if (noiseDots > 5 && c.noise != DotField::POSITION) {
      EXPECT_GT(noiseMoves, noiseDots * 60 / 2);
    }
    if (noiseDots > 5 && c.noise == DotField::POSITION) {
      EXPECT_GT(noiseJumps, noiseDots * 60 * 9 / 10);
    }
  }
}

// A walking noise dot turns at (nearly) every step; a DIRECTION one keeps its heading.
TEST(DotField, WalkingDotsTurnAndDirectionDotsKeepTheirHeading) {
  for (DotField::Noise noise : {DotField::DIRECTION, DotField::WALK}) {
    Settings s;
    s.count = 200, s.coherence = 0, s.noise = noise, s.speed = 0.5, s.fieldSize = 1000, s.seed = 3;
    DotField f(s);
    std::vector<Point> p0 = f.positions();
    f.step();
    std::vector<Point> p1 = f.positions();
    f.step();
    int same = 0;
    for (int i = 0; i < s.count; ++i) same += near(minus(p1[i], p0[i]), minus(f.positions()[i], p1[i]));
    if (noise == DotField::DIRECTION)
      EXPECT_GE(same, s.count - 2);  // but for a dot reborn at the edge
    else
      EXPECT_EQ(same, 0);
  }
}

// Over 1,000 fast steps, with many dots leaving at the edges, every dot stays inside.
TEST(DotField, EveryDotStaysInsideTheAperture) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(name(c));
    Settings s = settingsOf(c);
    s.speed = 7.5, s.fieldSize = 40, s.count = std::min(c.count, 300);
    DotField f(s);
    for (int t = 0; t <= 1000; ++t) {
      for (const Point& p : f.positions()) ASSERT_TRUE(inside(s, p)) << "(" << p.x << ", " << p.y << ") at step " << t;
      f.step();
    }
  }
}

// A smaller field or another aperture rebirths the dots left outside at once; the others stay.
TEST(DotField, ANewApertureRebirthsOnlyTheDotsOutsideIt) {
  Settings s;
  s.count = 500, s.aperture = DotField::SQUARE, s.fieldSize = 200, s.seed = 5;
  DotField f(s);
  struct Change {
    const char* what;
    std::function<void(DotField&)> apply;
  };
  const Change changes[] = {{"to a circle", [](DotField& d) { d.setAperture(DotField::CIRCLE); }},
                            {"smaller", [](DotField& d) { d.setFieldSize(90); }},
                            {"back to a square", [](DotField& d) { d.setAperture(DotField::SQUARE); }},
                            {"larger", [](DotField& d) { d.setFieldSize(300); }}};
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    const std::vector<Point> before = f.positions();
    change.apply(f);
    int kept = 0;
    for (size_t i = 0; i < before.size(); ++i) {
      ASSERT_TRUE(inside(f.settings(), f.positions()[i]));
      if (inside(f.settings(), before[i])) {
        ASSERT_TRUE(near(f.positions()[i], before[i]));
        ++kept;
      }
    }
    EXPECT_GT(kept, 0);
  }
}

// With coherence 1 every dot's move is known: a dot shown for lifetime frames is reborn at
// the next step, never sooner unless its move would leave the aperture; and the first
// rebirths are spread over the first lifetime steps.
TEST(DotField, DotsLiveTheirLifetimeAndTheirAgesAreStaggered) {
  const int lifetimes[] = {1, 2, 7, 30};
  for (int lifetime : lifetimes)
    for (DotField::Aperture aperture : {DotField::CIRCLE, DotField::SQUARE}) {
      SCOPED_TRACE("lifetime " + std::to_string(lifetime) + (aperture == DotField::CIRCLE ? ", CIRCLE" : ", SQUARE"));
      Settings s;
      s.count = 300, s.coherence = 1, s.lifetime = lifetime, s.aperture = aperture, s.speed = 1.5,
      s.direction = 60, s.fieldSize = 150, s.seed = 17;
      DotField f(s);
      const Point step = signalStep(s);
      std::vector<int> shown(s.count, 0);  // frames shown in the current life, 0: not known yet
      std::vector<int> firstRebirths(lifetime + 1, 0);
      std::vector<Point> before = f.positions();
      for (int t = 1; t <= 4 * lifetime + 10; ++t) {
        f.step();
        for (int i = 0; i < s.count; ++i) {
          const Point expected = plus(before[i], step);
          const bool moved = near(f.positions()[i], expected);
          if (shown[i] == lifetime) {
            ASSERT_FALSE(moved) << "dot " << i << " outlived its lifetime at step " << t;
          } else if (!moved && inside(s, expected)) {
            ASSERT_EQ(shown[i], 0) << "dot " << i << " reborn after " << shown[i] << " frames at step " << t;
            ASSERT_LE(t, lifetime) << "dot " << i << " lived more than its lifetime from the start";
            ++firstRebirths[t];
          }
          shown[i] = moved ? (shown[i] ? shown[i] + 1 : 0) : 1;
        }
        before = f.positions();
      }
      for (int t = 1; t <= lifetime; ++t) EXPECT_GT(firstRebirths[t], 0) << "no first rebirth at step " << t;
      // No step takes much more than its share.
      for (int t = 1; t <= lifetime; ++t) EXPECT_LT(firstRebirths[t], 2 * s.count / lifetime + 10);
    }
}

TEST(DotField, TheSameSeedGivesTheSameFrames) {
  Settings s;
  s.count = 400, s.coherence = 0.4, s.signal = DotField::DIFFERENT, s.noise = DotField::WALK, s.lifetime = 9,
  s.seed = 2024;
  MT19937::init_genrand(99);
  const uint32_t untouched = MT19937::genrand_int32();
  MT19937::init_genrand(99);
  DotField a(s), b(s);
  s.seed = 2025;
  DotField other(s);
  for (int t = 0; t < 200; ++t) {
    ASSERT_EQ(a.positions().size(), b.positions().size());
    for (size_t i = 0; i < a.positions().size(); ++i) {
      ASSERT_EQ(a.positions()[i].x, b.positions()[i].x) << "step " << t;
      ASSERT_EQ(a.positions()[i].y, b.positions()[i].y) << "step " << t;
    }
    ASSERT_EQ(a.signalDots(), b.signalDots());
    if (t == 50) {  // the same calls between frames, on both
      a.setCoherence(0.8).setDirection(200).setCount(150).setNoise(DotField::DIRECTION);
      b.setCoherence(0.8).setDirection(200).setCount(150).setNoise(DotField::DIRECTION);
    }
    a.step(), b.step(), other.step();
  }
  EXPECT_NE(a.positions()[0].x, other.positions()[0].x);
  EXPECT_EQ(MT19937::genrand_int32(), untouched) << "a seeded field drew from the framework's generator";

  // Seed 0 draws one from the framework's generator and reports it; that seed replays the field.
  s.seed = 0;
  DotField drawn(s);
  EXPECT_NE(drawn.seed(), 0u);
  EXPECT_EQ(drawn.settings().seed, 0u);
  s.seed = drawn.seed();
  DotField replay(s);
  drawn.step(), replay.step();
  EXPECT_EQ(drawn.positions()[7].x, replay.positions()[7].x);
  // setSeed starts afresh, as the constructor does.
  drawn.step();
  drawn.setSeed(drawn.seed());
  DotField fresh(s);
  EXPECT_EQ(drawn.positions()[3].y, fresh.positions()[3].y);
}

// SAME keeps its signal dots from step to step, and a higher coherence adds to them;
// DIFFERENT draws a new set each step.
TEST(DotField, SameKeepsTheSignalDotsAndDifferentDrawsThemAnew) {
  Settings s;
  s.count = 100, s.coherence = 0.5, s.seed = 8;
  DotField same(s);
  s.signal = DotField::DIFFERENT;
  DotField different(s);
  same.step(), different.step();
  std::vector<bool> sameSet = same.signalDots(), differentSet = different.signalDots();
  for (int t = 0; t < 20; ++t) {
    same.step(), different.step();
    EXPECT_EQ(same.signalDots(), sameSet) << "step " << t;
    EXPECT_NE(different.signalDots(), differentSet) << "step " << t;
    differentSet = different.signalDots();
  }
  same.setCoherence(0.8);
  same.step();
  EXPECT_EQ(signalCount(same), 80);
  for (int i = 0; i < s.count; ++i)
    if (sameSet[i]) {
      EXPECT_TRUE(same.signalDots()[i]) << "dot " << i << " lost the signal";
    }
}

// Setters change what they name and leave the dots where they are; a new count keeps the
// dots there are; setters chain.
TEST(DotField, SettersTouchOnlyWhatTheyChange) {
  Settings s;
  s.count = 100, s.seed = 4;
  DotField f(s);
  const std::vector<Point> start = f.positions();
  DotField& same = f.setCoherence(0.9)
                       .setDirection(33)
                       .setSpeed(5)
                       .setCentre(Point(100, 80))
                       .setDiameter(3)
                       .setColor(Color::red)
                       .setShape(SQUARE_DOT)
                       .setSignal(DotField::DIFFERENT)
                       .setNoise(DotField::POSITION)
                       .setLifetime(12);
  EXPECT_EQ(&same, &f);
  for (size_t i = 0; i < start.size(); ++i) ASSERT_TRUE(near(f.positions()[i], start[i]));
  EXPECT_EQ(signalCount(f), 90);
  EXPECT_EQ(f.settings().speed, 5);
  EXPECT_EQ(f.settings().centre.x, 100);
  EXPECT_EQ(f.settings().shape, SQUARE_DOT);
  EXPECT_EQ(f.settings().lifetime, 12);

  f.setCount(40);
  ASSERT_EQ(f.positions().size(), 40u);
  ASSERT_EQ(f.signalDots().size(), 40u);
  EXPECT_EQ(signalCount(f), 36);
  for (size_t i = 0; i < 40; ++i) ASSERT_TRUE(near(f.positions()[i], start[i]));
  f.setCount(250);
  ASSERT_EQ(f.positions().size(), 250u);
  EXPECT_EQ(signalCount(f), 225);
  for (size_t i = 0; i < 40; ++i) ASSERT_TRUE(near(f.positions()[i], start[i]));
  for (const Point& p : f.positions()) ASSERT_TRUE(inside(f.settings(), p));
  f.step();
  EXPECT_EQ(signalCount(f), 225);
}

// Bad settings throw "ARGUMENT ERROR" naming the field and its value, from the constructor
// and the setter alike; a refused setter leaves the field as it was.
TEST(DotField, BadSettingsAreRefused) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Bad {
    const char* field;
    const char* value;
    std::function<void(Settings&)> set;
    std::function<void(DotField&)> setter;
  };
  const Bad bad[] = {
      {"count", "-1", [](Settings& s) { s.count = -1; }, [](DotField& f) { f.setCount(-1); }},
      {"coherence", "-0.01", [](Settings& s) { s.coherence = -0.01; }, [](DotField& f) { f.setCoherence(-0.01); }},
      {"coherence", "1.01", [](Settings& s) { s.coherence = 1.01; }, [](DotField& f) { f.setCoherence(1.01); }},
      {"coherence", "nan", [=](Settings& s) { s.coherence = nan; }, [=](DotField& f) { f.setCoherence(nan); }},
      {"diameter", "0", [](Settings& s) { s.diameter = 0; }, [](DotField& f) { f.setDiameter(0); }},
      {"diameter", "-3", [](Settings& s) { s.diameter = -3; }, [](DotField& f) { f.setDiameter(-3); }},
      {"diameter", "inf", [=](Settings& s) { s.diameter = inf; }, [=](DotField& f) { f.setDiameter(inf); }},
      {"fieldSize", "0", [](Settings& s) { s.fieldSize = 0; }, [](DotField& f) { f.setFieldSize(0); }},
      {"fieldSize", "nan", [=](Settings& s) { s.fieldSize = nan; }, [=](DotField& f) { f.setFieldSize(nan); }},
      {"speed", "0", [](Settings& s) { s.speed = 0; }, [](DotField& f) { f.setSpeed(0); }},
      {"speed", "-2", [](Settings& s) { s.speed = -2; }, [](DotField& f) { f.setSpeed(-2); }},
      {"speed", "inf", [=](Settings& s) { s.speed = inf; }, [=](DotField& f) { f.setSpeed(inf); }},
      {"lifetime", "0", [](Settings& s) { s.lifetime = 0; }, [](DotField& f) { f.setLifetime(0); }},
      {"lifetime", "-2", [](Settings& s) { s.lifetime = -2; }, [](DotField& f) { f.setLifetime(-2); }},
      {"direction", "inf", [=](Settings& s) { s.direction = inf; }, [=](DotField& f) { f.setDirection(inf); }},
      {"centre", "(0, nan)", [=](Settings& s) { s.centre.y = nan; }, [=](DotField& f) { f.setCentre(Point(1, nan)); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(std::string(b.field) + " " + b.value);
    Settings s;
    s.seed = 1;
    b.set(s);
    try {
      DotField f(s);
      ADD_FAILURE() << "the constructor took it";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(b.field), std::string::npos) << e.message();
      EXPECT_NE(e.message().find(std::string("(") + b.value), std::string::npos) << e.message();
    }
    Settings good;
    good.seed = 1;
    DotField f(good);
    const std::vector<Point> before = f.positions();
    try {
      b.setter(f);
      ADD_FAILURE() << "the setter took it";
    } catch (const Exception& e) {
      EXPECT_EQ(e.title(), "ARGUMENT ERROR");
      EXPECT_NE(e.message().find(b.field), std::string::npos) << e.message();
    }
    EXPECT_EQ(f.settings().count, good.count);
    EXPECT_EQ(f.settings().coherence, good.coherence);
    EXPECT_EQ(f.settings().speed, good.speed);
    EXPECT_EQ(f.settings().lifetime, good.lifetime);
    EXPECT_EQ(f.settings().centre.y, 0);
    ASSERT_EQ(f.positions().size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) ASSERT_TRUE(near(f.positions()[i], before[i]));
  }
  // The edges of the ranges are fine.
  Settings edge;
  edge.count = 0, edge.coherence = 1, edge.lifetime = 1;
  EXPECT_NO_THROW(DotField{edge});
  edge.coherence = 0, edge.lifetime = -1, edge.speed = 1e-9;
  EXPECT_NO_THROW(DotField{edge}.step());
}
