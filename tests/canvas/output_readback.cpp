/*
 * Captures rows of a canvas's back buffer during one flip. flipAndRead leaves its request in three
 * file-level variables, since the hook receives only the canvas, and registers readBack to run
 * before the swap. The hook fills the waiting Output and clears the request.
 */
#include "output_readback.h"

#include "canvas/flip_hooks.h"
#include "platform_gl.h"

namespace CanvasTest {

namespace {
Output* pending = nullptr;
int firstRow = 0;
bool readTenBit = false;

void readBack(Oculomata::Canvas& canvas) {
  if (!pending) return;
  Output& out = *pending;
  const int w = canvas.getWidth(), h = canvas.getHeight();
  out.width = w;
  const size_t n = static_cast<size_t>(w) * out.rows;
  out.r.assign(n, 0);
  out.g.assign(n, 0);
  out.b.assign(n, 0);
  // The encoding pass leaves the window's buffers selected.
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  for (int row = 0; row < out.rows; ++row) {
    // glReadPixels counts rows from the bottom: with h = 768, canvas row 120 is window row 647.
    const int windowRow = h - 1 - (firstRow + row);
    if (readTenBit) {
      std::vector<uint32_t> px(static_cast<size_t>(w));
      glReadPixels(0, windowRow, w, 1, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, px.data());
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(row) * w + x;
        // Red sits in the lowest ten bits of this packed format, then green, then blue.
        out.r[i] = static_cast<int>(px[x] & 0x3ff);
        out.g[i] = static_cast<int>((px[x] >> 10) & 0x3ff);
        out.b[i] = static_cast<int>((px[x] >> 20) & 0x3ff);
      }
    } else {
      std::vector<unsigned char> px(static_cast<size_t>(w) * 4);
      glReadPixels(0, windowRow, w, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
      for (int x = 0; x < w; ++x) {
        const size_t i = static_cast<size_t>(row) * w + x;
        out.r[i] = px[4 * x];
        out.g[i] = px[4 * x + 1];
        out.b[i] = px[4 * x + 2];
      }
    }
  }
  // One request, one capture: should the hook run again within the flip, it returns at once.
  pending = nullptr;
}
}  // namespace

Output flipAndRead(Oculomata::Canvas& canvas, int y0, int rows, bool tenBit) {
  Output out;
  out.rows = rows;
  pending = &out;
  firstRow = y0;
  readTenBit = tenBit;
  Oculomata::FlipHooks::add(Oculomata::FlipHooks::BEFORE_SWAP, readBack);
  canvas.flip();
  Oculomata::FlipHooks::remove(Oculomata::FlipHooks::BEFORE_SWAP, readBack);
  pending = nullptr;
  return out;
}

}  // namespace CanvasTest
