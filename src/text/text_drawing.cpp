// Drawing laid-out text: one textured quad per glyph from the font's atlas, in the given
// colour, blended by coverage; origins rounded to whole pixels. The GL state it changes is
// saved and restored around it, also when a glyph cannot be rendered.
#include "platform_gl.h"

#include <cmath>
#include <utility>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/colour_curve.h"
#include "canvas/display.h"
#include "canvas/window_space.h"
#include "text/font.h"
#include "text/font_data.h"

namespace Oculomata {

class TextDrawing {
public:
  static void draw(const Canvas& canvas, const Font& font, const std::string& utf8, double x, double y,
                   const Color& c, const TextLayout& layout) {
    FontData& f = *font.data_;
    FontData::Cached& t = f.laidOut(utf8, layout);
    if (t.laid.glyphs.empty() || !canvas.isCreated()) return;
    const int height = canvas.getHeight();

    // Saved here, given back however the drawing ends: a glyph that cannot be rendered
    // throws from inside.
    SavedState saved;
    {
      WindowSpace space(canvas.getWidth(), height);
      f.atlas.attach(canvas);
      if (t.atlas.empty()) {
        // Kept only when every glyph has its place: a failure leaves the layout undrawn, so
        // that the next drawing tries again (and fails the same way).
        std::vector<const AtlasGlyph*> places;
        places.reserve(t.laid.glyphs.size());
        for (const LaidGlyph& g : t.laid.glyphs)
          places.push_back(&f.atlas.glyph(*f.faces[static_cast<size_t>(g.face)], g.face, g.glyph));
        t.vertices.assign(t.laid.glyphs.size() * 16, 0.0f);
        t.atlas = std::move(places);
      }
      // Corners in window pixels (origin at the lower left), rows growing upwards.
      float* v = t.vertices.data();
      for (size_t i = 0; i < t.laid.glyphs.size(); ++i, v += 16) {
        const LaidGlyph& g = t.laid.glyphs[i];
        const AtlasGlyph& a = *t.atlas[i];
        const double ox = std::floor(x + g.x + 0.5), oy = std::floor(y + g.y + 0.5);
        const float left = static_cast<float>(ox + a.left), right = left + static_cast<float>(a.width);
        const float top = static_cast<float>(height - (oy - a.top)), bottom = top - static_cast<float>(a.height);
        const float corners[16] = {a.s0, a.t0, left,  top,    a.s1, a.t0, right, top,
                                   a.s1, a.t1, right, bottom, a.s0, a.t1, left,  bottom};
        for (int k = 0; k < 16; ++k) v[k] = corners[k];
      }
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_ALPHA_TEST);
      glDisable(GL_LIGHTING);
      glDisable(GL_CULL_FACE);
      glDisable(GL_SCISSOR_TEST);
      glDisable(GL_STENCIL_TEST);
      glDisable(GL_TEXTURE_GEN_S);
      glDisable(GL_TEXTURE_GEN_T);
      glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
      glEnable(GL_TEXTURE_2D);
      glEnable(GL_BLEND);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      const Color l = ColourCurve::through(c);
      glColor4d(l.r, l.g, l.b, l.a);
      glDisableClientState(GL_COLOR_ARRAY);
      glDisableClientState(GL_NORMAL_ARRAY);
      glEnableClientState(GL_VERTEX_ARRAY);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 4 * sizeof(float), t.vertices.data());
      glVertexPointer(2, GL_FLOAT, 4 * sizeof(float), t.vertices.data() + 2);
      // Glyphs in order, one batch per run of glyphs on the same page; empty ones are skipped.
      const size_t n = t.laid.glyphs.size();
      size_t first = 0;
      while (first < n) {
        while (first < n && t.atlas[first]->width == 0) ++first;
        if (first >= n) break;
        const int page = t.atlas[first]->page;
        size_t end = first + 1;
        while (end < n && (t.atlas[end]->width == 0 || t.atlas[end]->page == page)) ++end;
        glBindTexture(GL_TEXTURE_2D, f.atlas.texture(page));
        glDrawArrays(GL_QUADS, static_cast<GLint>(first * 4), static_cast<GLsizei>((end - first) * 4));
        first = end;
      }
    }
  }

private:
  // The GL state text drawing changes, pushed while one lives.
  struct SavedState {
    SavedState() {
      glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT | GL_VIEWPORT_BIT |
                   GL_TRANSFORM_BIT | GL_POLYGON_BIT);
      glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT | GL_CLIENT_PIXEL_STORE_BIT);
    }
    ~SavedState() {
      glPopClientAttrib();
      glPopAttrib();
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;
  };
};

void Canvas::text(const Font& font, const std::string& utf8, double x, double y, const Color& c,
                  const TextLayout& layout) const {
  TextDrawing::draw(*this, font, utf8, x, y, c, layout);
}

void Display::text(const Font& font, const std::string& utf8, double x, double y, const Color& c,
                   const TextLayout& layout) {
  if (Canvas* canvas = target()) canvas->text(font, utf8, x, y, c, layout);
}

}  // namespace Oculomata
