// Prints a DotField's positions and signal flags after a number of steps, one dot a line
// ("x y signal", exact to the last bit), for the Python suite to compare with the module's:
//   dot_field_positions SEED COUNT STEPS COHERENCE LIFETIME NOISE SIGNAL APERTURE
// with NOISE 0 to 2 (DIRECTION, POSITION, WALK), SIGNAL 0 or 1 (SAME, DIFFERENT) and
// APERTURE 0 or 1 (CIRCLE, SQUARE); the other settings keep their defaults.
#include <cstdio>
#include <cstdlib>

#include "stimuli/dot_field.h"

int main(int argc, char** argv) {
  using Oculomata::DotField;
  if (argc != 9) {
    std::fprintf(stderr, "usage: %s SEED COUNT STEPS COHERENCE LIFETIME NOISE SIGNAL APERTURE\n", argv[0]);
    return 2;
  }
  DotField::Settings s;
  s.seed = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
  s.count = std::atoi(argv[2]);
  const int steps = std::atoi(argv[3]);
  s.coherence = std::strtod(argv[4], nullptr);
  s.lifetime = std::atoi(argv[5]);
  s.noise = static_cast<DotField::Noise>(std::atoi(argv[6]));
  s.signal = static_cast<DotField::Signal>(std::atoi(argv[7]));
  s.aperture = static_cast<DotField::Aperture>(std::atoi(argv[8]));
  DotField field(s);
  for (int i = 0; i < steps; ++i) field.step();
  for (size_t i = 0; i < field.positions().size(); ++i)
    std::printf("%.17g %.17g %d\n", field.positions()[i].x, field.positions()[i].y, field.signalDots()[i] ? 1 : 0);
  return 0;
}
