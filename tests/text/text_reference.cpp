/*
 * Shapes a line with HarfBuzz, renders its glyphs with FreeType and blends them into a snapshot,
 * then counts where two snapshots differ. The constructor opens one font file in both libraries at
 * the same scale, so advances, offsets and metrics are all in 64ths of a pixel. Both width and
 * compose start from shape. The library handles are kept as untyped pointers, and the macros below
 * cast them back.
 */
#include "text_reference.h"

#include <cmath>
#include <cstdlib>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

namespace TextTest {

#define LIB static_cast<FT_Library>(library_)
#define FACE static_cast<FT_Face>(face_)
#define HBFONT static_cast<hb_font_t*>(font_)

Reference::Reference(const std::string& file, double pixelSize) {
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  FT_Face face = nullptr;
  if (FT_New_Face(lib, file.c_str(), 0, &face) != 0) std::abort();
  // Sizes are in 64ths, so 27.5 pixels become 1760. At 72 dots per inch one point is one pixel.
  const long size = std::lround(pixelSize * 64);
  FT_Set_Char_Size(face, 0, size, 72, 72);
  hb_blob_t* blob = hb_blob_create_from_file(file.c_str());
  hb_face_t* hface = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(hface);
  hb_font_set_scale(font, static_cast<int>(size), static_cast<int>(size));
  // The HarfBuzz font holds its own reference to the face, and the face to the blob, so both can
  // be released here.
  hb_face_destroy(hface);
  hb_blob_destroy(blob);
  library_ = lib;
  face_ = face;
  font_ = font;
}

Reference::~Reference() {
  hb_font_destroy(HBFONT);
  // The face must go before the library, which frees any faces still open.
  FT_Done_Face(FACE);
  FT_Done_FreeType(LIB);
}

double Reference::ascent() const { return FACE->size->metrics.ascender / 64.0; }
double Reference::descent() const { return -FACE->size->metrics.descender / 64.0; }
double Reference::lineHeight() const { return FACE->size->metrics.height / 64.0; }

std::vector<Reference::Shaped> Reference::shape(const std::string& utf8) const {
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_utf8(buf, utf8.data(), static_cast<int>(utf8.size()), 0, -1);
  hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, HB_SCRIPT_LATIN);
  hb_buffer_set_language(buf, hb_language_get_default());
  hb_shape(HBFONT, buf, nullptr, 0);
  unsigned n = 0;
  // Both arrays belong to the buffer, so the values are copied out before it is destroyed.
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  std::vector<Shaped> out;
  for (unsigned i = 0; i < n; ++i)
    out.push_back(Shaped{info[i].codepoint, pos[i].x_advance, pos[i].x_offset, pos[i].y_offset});
  hb_buffer_destroy(buf);
  return out;
}

double Reference::width(const std::string& utf8) const {
  long pen = 0;
  for (const Shaped& g : shape(utf8)) pen += g.xAdvance;
  return pen / 64.0;
}

void Reference::compose(CanvasTest::Snapshot& s, const std::string& utf8, double x, double y, Rgba c) const {
  long pen = 0;
  for (const Shaped& g : shape(utf8)) {
    // The pen stays exact and only the origin is rounded, so errors do not add up along the line.
    // floor also rounds properly left of zero: -37.4 gives floor(-36.9) = -37, where a cast would
    // give -36.
    const double ox = std::floor(x + (pen + g.xOffset) / 64.0 + 0.5);
    // HarfBuzz offsets point up while canvas rows count down, hence the minus.
    const double oy = std::floor(y - g.yOffset / 64.0 + 0.5);
    pen += g.xAdvance;
    FT_Load_Glyph(FACE, g.glyph, FT_LOAD_TARGET_LIGHT);
    FT_Render_Glyph(FACE->glyph, FT_RENDER_MODE_NORMAL);
    const FT_Bitmap& b = FACE->glyph->bitmap;
    for (unsigned row = 0; row < b.rows; ++row)
      for (unsigned col = 0; col < b.width; ++col) {
        const int px = static_cast<int>(ox) + FACE->glyph->bitmap_left + static_cast<int>(col);
        const int py = static_cast<int>(oy) - FACE->glyph->bitmap_top + static_cast<int>(row);
        if (px < 0 || py < 0 || px >= s.width() || py >= s.height()) continue;
        // Rows are pitch bytes apart, which may be more than the width. Coverage 128 at alpha 1
        // gives 128 / 255, so white over black comes out as exactly 128.
        const double a = c.a * b.buffer[row * static_cast<unsigned>(b.pitch) + col] / 255.0;
        CanvasTest::RGB& d = s.at(px, py);
        d.r = static_cast<int>(std::lround(255 * c.r * a + d.r * (1 - a)));
        d.g = static_cast<int>(std::lround(255 * c.g * a + d.g * (1 - a)));
        d.b = static_cast<int>(std::lround(255 * c.b * a + d.b * (1 - a)));
      }
  }
}

int differences(const CanvasTest::Snapshot& a, const CanvasTest::Snapshot& b, int tolerance, std::string& first) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const CanvasTest::RGB p = a.at(x, y), q = b.at(x, y);
      if (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance || std::abs(p.b - q.b) > tolerance) {
        // Only the first three differences are described, but all are counted. The text is
        // appended, so the caller passes an empty string.
        if (n < 3)
          first += "(" + std::to_string(x) + "," + std::to_string(y) + ") drawn " + std::to_string(p.r) + "," +
                   std::to_string(p.g) + "," + std::to_string(p.b) + " expected " + std::to_string(q.r) + "," +
                   std::to_string(q.g) + "," + std::to_string(q.b) + "; ";
        ++n;
      }
    }
  return n;
}

}  // namespace TextTest
