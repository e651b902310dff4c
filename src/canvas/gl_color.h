#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Hands a Color to the renderer as it is stored, or, where a calibration linearises colours
// as they are drawn (canvas/colour_curve.h), at the levels that give it. Canvas sources only.
#include "canvas/colour_curve.h"
#include "core/color.h"
#include "platform_gl.h"

namespace Oculomata {

inline void glColor(const Color& given) {
  const Color c = ColourCurve::through(given);
  glColor4f(static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
            static_cast<GLfloat>(c.a));
}

}  // namespace Oculomata
