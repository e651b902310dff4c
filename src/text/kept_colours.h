#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Keeps the two pieces of GL state that Canvas::clear and Canvas::rect change, the clear
// colour and the current colour, and puts them back when it goes out of scope.
#include "platform_gl.h"

namespace Oculomata {

class KeptColours {
public:
  KeptColours() {
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear_);
    glGetFloatv(GL_CURRENT_COLOR, current_);
  }
  ~KeptColours() {
    glClearColor(clear_[0], clear_[1], clear_[2], clear_[3]);
    glColor4fv(current_);
  }
  KeptColours(const KeptColours&) = delete;
  KeptColours& operator=(const KeptColours&) = delete;

private:
  GLfloat clear_[4] = {0, 0, 0, 0};
  GLfloat current_[4] = {1, 1, 1, 1};
};

}  // namespace Oculomata
