// libFuzzer target for laying text out (shaping, bidirectional order, line breaking, font
// fallback) through Font::measure and Font::glyphs, which need no canvas. The first four bytes
// choose the layout: byte 0 the alignment (bits 0-1, modulo 3), the anchor (bits 2-3), the font
// (bit 4) and how the rest is read (bit 5), bytes 1-2 the wrap width (0 to 2048 pixels in 1/32
// steps; 0 does not wrap), byte 3 the line spacing (-8 to 8 in 1/16 steps). The rest is the
// text: as UTF-8, or (bit 5) as code points of three bytes each, little-endian, folded into
// Unicode's range with surrogates moved past it, so every mutation is text of some script.
// Every input must lay out or throw the framework's Exception (bad UTF-8), with no crash,
// leak, overrun or hang.
//
// Fonts come from a fontconfig set of our own, made of the fonts the test suite relies on
// (fonts-dejavu-core, fonts-wqy-microhei, fonts-freefont-otf), so the fallback chosen for a
// character is the same on every machine that has those packages.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <fontconfig/fontconfig.h>

#include "core/exception.h"
#include "text/font.h"
#include "text/utf8.h"

namespace {

using Oculomata::Font;
using Oculomata::TextLayout;

void check(bool ok) {
  if (!ok) std::abort();
}

const char* const kFontFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    "/usr/share/fonts/opentype/freefont/FreeSans.otf",
    "/usr/share/fonts/opentype/freefont/FreeSerif.otf",
    "/usr/share/fonts/opentype/freefont/FreeMono.otf",
};

// The two fonts laid out with: made once, kept for the whole run (never freed).
Font* fonts[2];

bool isFile(const char* path) {
  if (std::FILE* f = std::fopen(path, "rb")) {
    std::fclose(f);
    return true;
  }
  return false;
}

// The text of code-point input: three bytes a character.
std::string fromCodePoints(const uint8_t* data, size_t size) {
  std::string utf8;
  for (size_t i = 0; i + 3 <= size; i += 3) {
    char32_t c = (data[i] | (data[i + 1] << 8) | (data[i + 2] << 16)) & 0x1FFFFF;
    if (c > 0x10FFFF) c -= 0x100000;
    if (c >= 0xD800 && c <= 0xDFFF) c += 0x800;
    Oculomata::appendUtf8(c, utf8);
  }
  return utf8;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FcConfig* config = FcConfigCreate();
  for (const char* file : kFontFiles) {
    if (!isFile(file) || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file))) {
      std::fprintf(stderr, "text_layout_fuzz: %s is missing (fonts-dejavu-core, fonts-wqy-microhei, fonts-freefont-otf)\n", file);
      std::exit(1);
    }
  }
  FcConfigSetCurrent(config);
  fonts[0] = new Font(kFontFiles[0], 24);
  fonts[1] = new Font(kFontFiles[5], 13.5);  // FreeSans
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  TextLayout layout;
  layout.align = static_cast<TextLayout::Align>(data[0] % 3);
  layout.anchor = static_cast<TextLayout::Anchor>((data[0] >> 2) % 4);
  const Font& font = *fonts[(data[0] >> 4) & 1];
  layout.wrapWidth = ((data[1] << 8) | data[2]) / 32.0;
  layout.lineSpacing = static_cast<int8_t>(data[3]) / 16.0;
  const std::string text = (data[0] & 0x20) ? fromCodePoints(data + 4, size - 4)
                                             : std::string(reinterpret_cast<const char*>(data) + 4, size - 4);

  Oculomata::Rectangle box;
  try {
    box = font.measure(text, layout);
  } catch (const Oculomata::Exception& e) {
    check(e.title() == "TEXT ERROR");
    return 0;
  }
  check(std::isfinite(box.left) && std::isfinite(box.top) && std::isfinite(box.right) && std::isfinite(box.bottom));
  const std::vector<std::vector<Font::Glyph>> lines = font.glyphs(text, layout);
  // A line per paragraph at least; exactly that when nothing wraps.
  size_t paragraphs = 1;
  for (char c : text) paragraphs += c == '\n';
  check(layout.wrapWidth > 0 ? lines.size() >= paragraphs : lines.size() == paragraphs);
  for (const std::vector<Font::Glyph>& line : lines)
    for (const Font::Glyph& g : line) check(!g.fontFile.empty());
  return 0;
}
