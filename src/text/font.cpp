// Finding and opening fonts through fontconfig, their metrics, fallbacks and cached layouts.
#include "text/font.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <typeinfo>
#include <unordered_map>

#include "core/exception.h"
#include "text/font_data.h"
#include "text/font_face.h"
#include "text/text_shaping.h"
#include "text/utf8.h"

namespace Oculomata {

namespace {
// Decides between opening a file and asking fontconfig. "Sans.TTF" is a path by its ending in any
// case, "fonts/a" by its slash, and "DejaVu Sans:bold" is a name.
bool looksLikePath(const std::string& s) {
  if (s.find('/') != std::string::npos) return true;
  std::string lower(s);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (const char* ext : {".ttf", ".otf", ".ttc", ".otc"})
    if (lower.size() > 4 && lower.compare(lower.size() - 4, 4, ext) == 0) return true;
  return false;
}

// Family names compared as fontconfig compares them: without regard to case or blanks.
bool sameFamily(const std::string& a, const std::string& b) {
  auto squeezed = [](const std::string& s) {
    std::string out;
    for (char c : s)
      if (c != ' ') out += c;
    return out;
  };
  return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(squeezed(a).c_str()),
                            reinterpret_cast<const FcChar8*>(squeezed(b).c_str())) == 0;
}

std::vector<std::string> families(const FcPattern* p) {
  std::vector<std::string> out;
  FcChar8* family = nullptr;
  for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &family) == FcResultMatch; ++i)
    out.emplace_back(reinterpret_cast<const char*>(family));
  return out;
}

// The families that count as family when asked with the rest of the request asked: family
// itself and what fontconfig's configuration puts in its place. Substituted alone (with the request's other
// properties), a name keeps its strong binding, and so do the names the configuration
// rewrites it to ("sans" to "sans-serif") or treats as the same face (metric-compatible
// aliases); the families it prefers for a generic name ("sans-serif", "serif", "monospace")
// come ahead of that name. Everything after the last strong name is the fallback that any
// name gets, an unknown one too.
std::vector<std::string> standsFor(const FcPattern* asked, const std::string& family) {
  FcPattern* p = FcPatternDuplicate(asked);
  FcPatternDel(p, FC_FAMILY);
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, p, FcMatchPattern);
  std::vector<std::string> names;
  size_t strong = 0;  // names up to the last strong one
  FcValue v;
  FcValueBinding binding = FcValueBindingWeak;
  for (int i = 0; FcPatternGetWithBinding(p, FC_FAMILY, i, &v, &binding) == FcResultMatch; ++i) {
    if (v.type != FcTypeString) continue;
    names.emplace_back(reinterpret_cast<const char*>(v.u.s));
    if (binding == FcValueBindingStrong) strong = names.size();
  }
  FcPatternDestroy(p);
  names.resize(strong);
  names.push_back(family);
  return names;
}

[[noreturn]] void fontError(const std::string& message) { throw Exception(typeid(Font), "FONT ERROR", message); }
}  // namespace

// The faces must be closed before the library: FT_Done_FreeType also frees faces still open, and
// the FontFace destructors would then free them again. The null checks let a half-built Font be
// destroyed.
FontData::~FontData() {
  if (fallbacks) FcFontSetDestroy(fallbacks);
  if (pattern) FcPatternDestroy(pattern);
  faces.clear();
  if (library) FT_Done_FreeType(library);
}

Font::Font(const std::string& nameOrPath, double pixelSize) : data_(std::make_unique<FontData>()) {
  if (!(pixelSize > 0) || !std::isfinite(pixelSize) || pixelSize > 4096)
    fontError("the size must be above 0 and at most 4096 pixels, not " + std::to_string(pixelSize));
  if (nameOrPath.empty()) fontError("no font named");
  FontData& d = *data_;
  d.pixelSize = pixelSize;
  if (FT_Init_FreeType(&d.library) != 0) fontError("FreeType cannot start");
  if (!FcInit()) fontError("fontconfig cannot start");

  std::string file;
  int index = 0;
  if (looksLikePath(nameOrPath)) {
    struct stat st {};
    if (stat(nameOrPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) fontError("font not found: " + nameOrPath);
    file = nameOrPath;
    d.faces.push_back(std::make_unique<FontFace>(d.library, file, 0, pixelSize));
    d.pattern = FcPatternCreate();
    if (d.faces[0]->ft->family_name)
      FcPatternAddString(d.pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(d.faces[0]->ft->family_name));
  } else {
    // fontconfig's pattern syntax: families separated by commas, generic ones among them,
    // then properties (":bold", ":lang=zh-cn").
    d.pattern = FcNameParse(reinterpret_cast<const FcChar8*>(nameOrPath.c_str()));
    if (!d.pattern) fontError("font not found: " + nameOrPath + " (not a fontconfig pattern)");
    FcPattern* asked = FcPatternDuplicate(d.pattern);
    FcConfigSubstitute(nullptr, asked, FcMatchPattern);
    FcDefaultSubstitute(asked);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, asked, &result);
    FcPatternDestroy(asked);
    if (!match) fontError("font not found: " + nameOrPath + " (fontconfig has no fonts)");
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file = reinterpret_cast<const char*>(path);
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
    }
    // fontconfig always answers with some font: it must be one of the families asked for.
    const std::vector<std::string> wanted = families(d.pattern), got = families(match);
    bool found = wanted.empty();
    for (size_t i = 0; i < wanted.size() && !found; ++i)
      for (const std::string& name : standsFor(d.pattern, wanted[i]))
        for (const std::string& family : got) found = found || sameFamily(name, family);
    std::string gave = got.empty() ? std::string("a font") : got[0];
    FcChar8* style = nullptr;
    if (FcPatternGetString(match, FC_STYLE, 0, &style) == FcResultMatch)
      gave += std::string(" ") + reinterpret_cast<const char*>(style);
    FcPatternDestroy(match);
    if (file.empty()) fontError("font not found: " + nameOrPath + " (fontconfig gives " + gave + " with no file)");
    if (!found) fontError("font not found: " + nameOrPath + " (fontconfig would give " + gave + ", " + file + ")");
    d.faces.push_back(std::make_unique<FontFace>(d.library, file, index, pixelSize));
  }
}

Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

// FreeType gives these metrics in 1/64 pixel: an ascender of 1216 is 19 pixels.
double Font::ascent() const { return data_->faces[0]->ft->size->metrics.ascender / 64.0; }
// FreeType's descender is negative below the baseline, hence the sign change: -320 becomes 5
// pixels.
double Font::descent() const { return -data_->faces[0]->ft->size->metrics.descender / 64.0; }
double Font::lineHeight() const { return data_->faces[0]->ft->size->metrics.height / 64.0; }
const std::string& Font::file() const { return data_->faces[0]->file; }
double Font::pixelSize() const { return data_->pixelSize; }
int Font::atlasPages() const { return data_->atlas.pages(); }

std::vector<TextLayout> Font::cachedLayouts(const std::string& utf8) const {
  std::vector<TextLayout> layouts;
  auto found = data_->cache.find(utf8);
  if (found != data_->cache.end())
    for (auto c = found->second.rbegin(); c != found->second.rend(); ++c) layouts.push_back(c->layout);
  return layouts;
}

Rectangle Font::measure(const std::string& utf8, const TextLayout& layout) const {
  const LaidText& t = data_->laidOut(utf8, layout).laid;
  Rectangle r;
  r.left = t.left;
  r.top = t.top;
  // The right and bottom edges are the last pixels inside the box: left 0 and width 10 give right
  // 9. A width of 0 gives a right edge one less than left.
  r.right = t.left + t.width - 1;
  r.bottom = t.top + t.height - 1;
  return r;
}

Rectangle Font::inkBox(const std::string& utf8, const TextLayout& layout) const {
  const LaidText& t = data_->laidOut(utf8, layout).laid;
  // Each glyph's bitmap: left, top (up from the origin), width and rows, as the atlas renders it.
  struct Ink {
    int left, top, width, rows;
  };
  std::unordered_map<uint64_t, Ink> inks;
  Rectangle r;
  r.right = -1;
  bool any = false;
  for (const LaidGlyph& g : t.glyphs) {
    const uint64_t key = (static_cast<uint64_t>(g.face) << 32) | g.glyph;
    auto found = inks.find(key);
    if (found == inks.end()) {
      FontFace& face = *data_->faces[static_cast<size_t>(g.face)];
      if (FT_Load_Glyph(face.ft, g.glyph, kGlyphLoadFlags) != 0 ||
          FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL) != 0)
        throw Exception(typeid(Font), "FONT ERROR", "glyph cannot be rendered: " + face.file);
      const FT_GlyphSlot slot = face.ft->glyph;
      found = inks.emplace(key, Ink{slot->bitmap_left, slot->bitmap_top, static_cast<int>(slot->bitmap.width),
                                    static_cast<int>(slot->bitmap.rows)}).first;
    }
    const Ink& k = found->second;
    if (k.width <= 0 || k.rows <= 0) continue;
    const double ox = std::floor(g.x + 0.5), oy = std::floor(g.y + 0.5);
    const double left = ox + k.left, top = oy - k.top, right = left + k.width - 1, bottom = top + k.rows - 1;
    if (!any) {
      r.left = left, r.top = top, r.right = right, r.bottom = bottom;
      any = true;
    }
    r.left = std::min(r.left, left);
    r.top = std::min(r.top, top);
    r.right = std::max(r.right, right);
    r.bottom = std::max(r.bottom, bottom);
  }
  return r;
}

std::vector<std::vector<Font::Glyph>> Font::glyphs(const std::string& utf8, const TextLayout& layout) const {
  const LaidText& t = data_->laidOut(utf8, layout).laid;
  std::vector<std::vector<Glyph>> lines(static_cast<size_t>(t.lines));
  for (const LaidGlyph& g : t.glyphs)
    lines[static_cast<size_t>(g.line)].push_back(
        Glyph{g.glyph, g.xAdvance, g.xOffset, g.yOffset, data_->faces[static_cast<size_t>(g.face)]->file});
  return lines;
}

// Tries the font's own face, then the previous character's fallback, then the remembered choice,
// then the installed fonts in order. Faces are only ever appended, so an index handed out here
// stays valid for the remembered choices, the cached layouts and the atlas keys.
int FontData::faceFor_(char32_t c, int prev) {
  if (faces[0]->has(c)) return 0;
  // Staying with the previous fallback keeps a run of foreign text in one font. This choice
  // depends on the neighbour, so it is not stored in faceFor.
  if (prev > 0 && faces[static_cast<size_t>(prev)]->has(c)) return prev;
  auto known = faceFor.find(c);
  if (known != faceFor.end()) return known->second;
  int chosen = 0;  // none has it: the font's own missing-glyph box
  if (!fallbacks) {
    FcPattern* p = FcPatternDuplicate(pattern);
    FcConfigSubstitute(nullptr, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    // FcFalse keeps the whole list, including fonts that add no characters beyond those before
    // them.
    fallbacks = FcFontSort(nullptr, p, FcFalse, nullptr, &result);
    FcPatternDestroy(p);
  }
  for (int i = 0; fallbacks && i < fallbacks->nfont && chosen == 0; ++i) {
    FcPattern* candidate = fallbacks->fonts[i];
    FcCharSet* chars = nullptr;
    FcChar8* path = nullptr;
    int index = 0;
    if (FcPatternGetCharSet(candidate, FC_CHARSET, 0, &chars) != FcResultMatch || !FcCharSetHasChar(chars, c)) continue;
    if (FcPatternGetString(candidate, FC_FILE, 0, &path) != FcResultMatch) continue;
    FcPatternGetInteger(candidate, FC_INDEX, 0, &index);
    const std::string file(reinterpret_cast<const char*>(path));
    // A face already open is used again, so one file and index is not opened twice. Index 0 can
    // double as "nothing chosen" because the font's own face was ruled out at the top.
    for (size_t k = 0; k < faces.size() && chosen == 0; ++k)
      if (faces[k]->file == file && faces[k]->index == index && faces[k]->has(c)) chosen = static_cast<int>(k);
    if (chosen) break;
    try {
      auto face = std::make_unique<FontFace>(library, file, index, pixelSize);
      // The character set said yes but the opened face has no glyph for c; the face is dropped and
      // the search goes on.
      if (!face->has(c)) continue;
      faces.push_back(std::move(face));
      chosen = static_cast<int>(faces.size()) - 1;
    } catch (const Exception&) {
      // Not usable here (a bitmap-only font, say): try the next one.
    }
  }
  // A failed search is stored as 0 as well, so a character no font has costs one search and not
  // one per use.
  faceFor.emplace(c, chosen);
  return chosen;
}

FontData::Cached& FontData::laidOut(const std::string& utf8, const TextLayout& layout) {
  // Each string's layouts are kept least recently used first; the one used now goes last.
  auto found = cache.find(utf8);
  if (found != cache.end()) {
    std::vector<Cached>& slot = found->second;
    for (auto c = slot.begin(); c != slot.end(); ++c)
      if (c->layout == layout) {
        std::rotate(c, c + 1, slot.end());
        return slot.back();
      }
  }
  std::u32string text;
  size_t bad = 0;
  if (!decodeUtf8(utf8, text, bad))
    throw Exception(typeid(Font), "TEXT ERROR", "invalid UTF-8 at byte " + std::to_string(bad));
  // Control characters have no glyphs: a tab reads as a space, a carriage return before a
  // line end is dropped, and the rest show as spaces rather than as missing-glyph boxes.
  size_t kept = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char32_t c = text[i];
    if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') continue;
    text[kept++] = (c < 0x20 && c != U'\n') || c == 0x7F ? U' ' : c;
  }
  text.resize(kept);
  if (!(layout.wrapWidth >= 0) || !std::isfinite(layout.wrapWidth) || !std::isfinite(layout.lineSpacing))
    throw Exception(typeid(Font), "TEXT ERROR", "the wrap width must be 0 or more and the spacing finite");
  // A bounded cache: many different strings start it afresh.
  if (cache.size() >= 512) cache.clear();
  Cached c;
  c.layout = layout;
  layOutText(*this, text, layout, c.laid);
  std::vector<Cached>& slot = cache[utf8];
  if (slot.size() >= static_cast<size_t>(Font::kLayoutsPerString)) slot.erase(slot.begin());
  slot.push_back(std::move(c));
  return slot.back();
}

}  // namespace Oculomata
