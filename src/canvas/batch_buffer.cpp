// Filling the batch arrays and their one draw call.
#include "canvas/batch_buffer.h"

#include "canvas/colour_curve.h"
#include "core/color.h"
#include "platform/gl_programs.h"
#include "platform_gl.h"

namespace Oculomata {

// Counts on top of the vertices already held. From an empty buffer, ten quads ask for 40 vertices:
// room for 80 position floats and, with colours, 160 colour floats.
void BatchBuffer::reserveMore(std::size_t n, bool withColors) {
  const std::size_t vertices = size() + n;
  if (vertices_.capacity() < 2 * vertices) vertices_.reserve(2 * vertices);
  if (withColors && colors_.capacity() < 4 * vertices) colors_.reserve(4 * vertices);
}

void BatchBuffer::colorUpTo(const Color& given) {
  const Color c = ColourCurve::through(given);
  const float r = static_cast<float>(c.r), g = static_cast<float>(c.g), b = static_cast<float>(c.b),
              a = static_cast<float>(c.a);
  while (colors_.size() < 4 * size()) {
    colors_.push_back(r);
    colors_.push_back(g);
    colors_.push_back(b);
    colors_.push_back(a);
  }
}

void BatchBuffer::useOnlyColorArray(const float* colors) {
  // The arrays are the program's memory, not a buffer the caller left bound.
  if (const auto bindBuffer = glProgramCalls().bindBuffer) bindBuffer(GL_ARRAY_BUFFER, 0);
  if (colors) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(4, GL_FLOAT, 0, colors);
  } else {
    glDisableClientState(GL_COLOR_ARRAY);
  }
  // Arrays the caller left switched on would otherwise be read alongside ours.
  glDisableClientState(GL_NORMAL_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_INDEX_ARRAY);
  glDisableClientState(GL_EDGE_FLAG_ARRAY);
}

void BatchBuffer::draw(unsigned int mode) const {
  if (vertices_.empty()) return;
  glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
  useOnlyColorArray(colors());
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(2, GL_FLOAT, 0, vertices_.data());
  glDrawArrays(static_cast<GLenum>(mode), 0, static_cast<GLsizei>(size()));
  glPopClientAttrib();
}

}  // namespace Oculomata
