#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Window pixel coordinates for drawing that must land on exact pixels (text, stored frames).
#include "platform_gl.h"

namespace Oculomata {

// While one lives, vertices and raster positions are window pixels with the origin at the
// lower-left corner: the viewport covers the window, and both matrices are pushed and set
// for it. When it ends both matrices are popped and the matrix mode is GL_MODELVIEW. The
// viewport is not put back: callers keep it under their own glPushAttrib.
class WindowSpace {
public:
  // Covers a window of width x height pixels.
  WindowSpace(int width, int height) {
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, width, 0, height, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
  }
  // Gives both matrices back.
  ~WindowSpace() {
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
  }
  WindowSpace(const WindowSpace&) = delete;
  WindowSpace& operator=(const WindowSpace&) = delete;
};

}  // namespace Oculomata
