#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Hands a Color to the renderer exactly as it is stored. Canvas sources only.
#include "core/color.h"
#include "platform_gl.h"

namespace Oculomata {

inline void glColor(const Color& c) {
  glColor4f(static_cast<GLfloat>(c.r), static_cast<GLfloat>(c.g), static_cast<GLfloat>(c.b),
            static_cast<GLfloat>(c.a));
}

}  // namespace Oculomata
