// The glyph atlas: rasterising with FreeType, packing onto shelves, alpha textures.
#include "text/glyph_atlas.h"

#include "platform_gl.h"

#include <algorithm>
#include <cstring>
#include <typeinfo>

#include "canvas/display.h"
#include "core/exception.h"
#include "text/font.h"
#include "text/font_face.h"

namespace Oculomata {

GlyphAtlas::~GlyphAtlas() { release(); }

// Forgets the textures but keeps the pages' pixels and the glyphs' places, so a later attach() can
// upload everything again without rasterising.
void GlyphAtlas::release() {
  // Textures die with their context; delete them only while that context still lives.
  const Canvas* c = Display::target();
  // canvas_ is compared but not followed, since that canvas may be gone. The opening time tells a
  // canvas closed and reopened at the same address from the one the textures were made in.
  if (canvas_ && c == canvas_ && c->isCreated() && c->openTime().ticks == opened_) {
    for (Page& p : pages_)
      if (p.texture) glDeleteTextures(1, &p.texture);
  }
  for (Page& p : pages_) p.texture = 0;
  canvas_ = nullptr;
}

void GlyphAtlas::upload(Page& p) const {
  if (!p.texture) glGenTextures(1, &p.texture);
  glBindTexture(GL_TEXTURE_2D, p.texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Unpack settings belong to the context, and glyph() leaves a row length and skips behind.
  // Without this reset the page would be read from the wrong offsets.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA8, p.width, p.height, 0, GL_ALPHA, GL_UNSIGNED_BYTE, p.pixels.data());
}

void GlyphAtlas::attach(const Canvas& c) {
  // Nothing to do while the same canvas stays open, so repeated calls are cheap.
  if (canvas_ == &c && c.openTime().ticks == opened_) return;
  // A canvas opened anew has a new context: the old texture names mean nothing there.
  canvas_ = &c;
  opened_ = c.openTime().ticks;
  for (Page& p : pages_) {
    p.texture = 0;
    upload(p);
  }
}

// Finds room for a w by h glyph, left to right on shelves as tall as their tallest glyph, with a
// pixel free between neighbours. A 10-pixel-wide glyph at x 1 puts the next at x 12. Only the last
// page is tried; earlier pages are not filled up later.
int GlyphAtlas::place(int w, int h, int& x, int& y) {
  if (!pages_.empty()) {
    Page& p = pages_.back();
    if (p.x + w + 1 > p.width) {  // next shelf
      p.y += p.shelf + 1;
      p.x = 1;
      p.shelf = 0;
    }
    if (p.x + w + 1 <= p.width && p.y + h + 1 <= p.height) {
      x = p.x;
      y = p.y;
      p.x += w + 1;
      p.shelf = std::max(p.shelf, h);
      return static_cast<int>(pages_.size()) - 1;
    }
  }
  Page p;
  // A glyph too big for the usual page gets one of its own size plus a one-pixel border on each
  // side.
  p.width = std::max(kPageSize, w + 2);
  p.height = std::max(kPageSize, h + 2);
  p.pixels.assign(static_cast<size_t>(p.width) * static_cast<size_t>(p.height), 0);
  x = p.x;
  y = p.y;
  p.x += w + 1;
  p.shelf = h;
  pages_.push_back(std::move(p));
  // Gives the new page a texture at once, still blank; glyph() sends the pixels afterwards.
  if (canvas_) upload(pages_.back());
  return static_cast<int>(pages_.size()) - 1;
}

const AtlasGlyph& GlyphAtlas::glyph(FontFace& face, int faceIndex, unsigned int glyphIndex) {
  // Face in the high 32 bits, glyph in the low: face 2, glyph 5 gives 8589934597. The same glyph
  // number in two faces stays apart.
  const uint64_t key = (static_cast<uint64_t>(faceIndex) << 32) | glyphIndex;
  auto found = glyphs_.find(key);
  if (found != glyphs_.end()) return found->second;

  AtlasGlyph g;
  if (FT_Load_Glyph(face.ft, glyphIndex, kGlyphLoadFlags) != 0 ||
      FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
    throw Exception(typeid(Font), "FONT ERROR", "glyph cannot be rendered: " + face.file);
  const FT_Bitmap& b = face.ft->glyph->bitmap;
  g.width = static_cast<int>(b.width);
  g.height = static_cast<int>(b.rows);
  g.left = face.ft->glyph->bitmap_left;
  g.top = face.ft->glyph->bitmap_top;
  // A glyph without ink, such as a space, takes no room but is still stored, so it is not loaded
  // again.
  if (g.width > 0 && g.height > 0) {
    int x = 0, y = 0;
    g.page = place(g.width, g.height, x, y);
    // Fetched after place(), which may add a page and move the others in memory.
    Page& p = pages_[static_cast<size_t>(g.page)];
    for (int r = 0; r < g.height; ++r) {
      const unsigned char* src = b.pitch >= 0 ? b.buffer + r * b.pitch : b.buffer + (g.height - 1 - r) * -b.pitch;
      std::memcpy(&p.pixels[static_cast<size_t>(y + r) * static_cast<size_t>(p.width) + static_cast<size_t>(x)],
                  src, static_cast<size_t>(g.width));
    }
    g.s0 = static_cast<float>(x) / static_cast<float>(p.width);
    g.t0 = static_cast<float>(y) / static_cast<float>(p.height);
    g.s1 = static_cast<float>(x + g.width) / static_cast<float>(p.width);
    g.t1 = static_cast<float>(y + g.height) / static_cast<float>(p.height);
    // Sends just the new rectangle, picked out of the whole page by row length and skips. With no
    // texture yet, the pixels wait in the page until attach() uploads it.
    if (canvas_ && p.texture) {
      glBindTexture(GL_TEXTURE_2D, p.texture);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glPixelStorei(GL_UNPACK_ROW_LENGTH, p.width);
      glPixelStorei(GL_UNPACK_SKIP_PIXELS, x);
      glPixelStorei(GL_UNPACK_SKIP_ROWS, y);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, g.width, g.height, GL_ALPHA, GL_UNSIGNED_BYTE, p.pixels.data());
    }
  }
  return glyphs_.emplace(key, g).first->second;
}

}  // namespace Oculomata
