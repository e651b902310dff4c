// Opening a font file for rasterising and shaping.
#include "text/font_face.h"

#include <cmath>
#include <typeinfo>

#include "core/exception.h"
#include "text/font.h"

namespace Oculomata {

// The destructor does not run when a constructor throws, so each failure after FT_New_Face closes
// the face itself.
FontFace::FontFace(FT_Library library, const std::string& path, int faceIndex, double pixelSize)
    : file(path), index(faceIndex) {
  if (FT_New_Face(library, path.c_str(), faceIndex, &ft) != 0 || !ft)
    throw Exception(typeid(Font), "FONT ERROR", "not a font file: " + path);
  if (!FT_IS_SCALABLE(ft)) {
    FT_Done_Face(ft);
    throw Exception(typeid(Font), "FONT ERROR", "not a scalable font: " + path);
  }
  // FreeType takes sizes in 1/64 point, and at 72 dpi a point is a pixel: 12.5 pixels become 800.
  // The width of 0 means the same as the height.
  const FT_F26Dot6 size = static_cast<FT_F26Dot6>(std::lround(pixelSize * 64));
  if (FT_Set_Char_Size(ft, 0, size, 72, 72) != 0) {
    FT_Done_Face(ft);
    throw Exception(typeid(Font), "FONT ERROR", "cannot be sized: " + path);
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (!blob) {
    FT_Done_Face(ft);
    throw Exception(typeid(Font), "FONT ERROR", "cannot be read: " + path);
  }
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(faceIndex));
  // HarfBuzz objects are reference counted: the face keeps the blob and the font keeps the face,
  // so the local references can go at once.
  hb_blob_destroy(blob);
  hb = hb_font_create(face);
  hb_face_destroy(face);
  // Positions in 1/64 pixel.
  hb_font_set_scale(hb, static_cast<int>(size), static_cast<int>(size));
}

FontFace::~FontFace() {
  // The FreeType library must still be alive here; ~FontData sees to that by clearing its faces
  // first.
  hb_font_destroy(hb);
  FT_Done_Face(ft);
}

}  // namespace Oculomata
