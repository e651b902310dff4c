/*
 * Prints with 15, 16, then 17 significant digits until strtod returns the same value; NaN leaves
 * first because it equals nothing, itself included.
 */
#include "experiment/number_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Oculomata {

std::string numberText(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
  char text[32];
  for (int digits = 15; digits <= 17; digits++) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  return text;
}

}  // namespace Oculomata
