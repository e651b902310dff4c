#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// The vertex and colour arrays a batched drawing call fills and hands to the renderer in
// one submission. They only grow: once as large as the largest batch, drawing allocates
// nothing. One per canvas; main thread only.
#include <cstdint>
#include <vector>

namespace Oculomata {

class Color;

class BatchBuffer {
public:
  // Empties both arrays, keeping their memory.
  void clear() {
    vertices_.clear();
    colors_.clear();
    masks_.clear();
  }
  // Makes room for n more vertices (and their colours when withColors).
  void reserveMore(std::size_t n, bool withColors);
  // One vertex.
  void vertex(float x, float y) {
    vertices_.push_back(x);
    vertices_.push_back(y);
  }
  // The axis-aligned quad from (x0, y0) to (x1, y1): four vertices.
  void quad(float x0, float y0, float x1, float y1) {
    vertex(x0, y0);
    vertex(x1, y0);
    vertex(x1, y1);
    vertex(x0, y1);
  }
  // One vertex given as four words (a masked point), in a batch of such vertices only.
  void vertex(const uint32_t words[4]) { masks_.insert(masks_.end(), words, words + 4); }
  // Gives the vertices added since the colour array last matched them the colour c.
  void colorUpTo(const Color& c);
  // Vertices held.
  std::size_t size() const { return vertices_.size() / 2 + masks_.size() / 4; }
  // The arrays as they stand: four words per vertex given as words; r, g, b, a per
  // vertex, or null when no colours were given.
  const uint32_t* words() const { return masks_.data(); }
  const float* colors() const { return colors_.empty() ? nullptr : colors_.data(); }
  // Inside a glPushClientAttrib of the vertex arrays: colours come from colors (r, g, b, a
  // floats per vertex), or from none when null; no normal, texture, index or edge-flag
  // array the caller left on is read, nor a buffer the caller left bound. The vertices are
  // the caller's to set.
  static void useOnlyColorArray(const float* colors);
  // Draws the arrays as primitives of the given GL mode in one call, with the colour
  // array when it was filled, else in the current colour. Leaves the client arrays as it
  // found them.
  void draw(unsigned int mode) const;

private:
  std::vector<float> vertices_;  // x, y per vertex
  std::vector<float> colors_;    // r, g, b, a per vertex, or empty
  std::vector<uint32_t> masks_;  // four words per vertex, or empty
};

}  // namespace Oculomata
