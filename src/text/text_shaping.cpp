// Shaping, bidirectional ordering and line breaking.
#include "text/text_shaping.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <fribidi.h>
#include <linebreak.h>

#include "text/font_data.h"

namespace Oculomata {

namespace {

// Turns a string into positioned glyphs. For each paragraph, layOutText gets levels from FriBidi
// and a face per character, and when wrapping it shapes the paragraph once just to measure it and
// choose line ranges. Each line is then split into runs, shaped, put in visual order and appended
// with a pen that starts at 0. Alignment and anchoring come last because they need the line widths
// and the number of lines. All shaping shares one HarfBuzz buffer, so each result is copied out
// before the next run overwrites it.
struct Run {
  size_t start, end;  // characters [start, end) of the paragraph
  int level;
  int face;
  hb_script_t script;
};

// info and pos run in parallel, one entry per glyph. HarfBuzz returns them from left to right even
// for right-to-left runs.
struct ShapedRun {
  Run run;
  std::vector<hb_glyph_info_t> info;
  std::vector<hb_glyph_position_t> pos;
};

// Characters that belong with the one before them rather than choosing a font of their own.
bool followsPrevious(char32_t c) {
  // Joiners and variation selectors must share a run with their base, because a change of face
  // would split the sequence before HarfBuzz sees it.
  if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) return true;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

bool neutralScript(hb_script_t s) {
  return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}

// Runs of one level, face and script over [start, end) of a paragraph.
std::vector<Run> itemize(FontData& f, const char32_t* text, const std::vector<int>& faces,
                         const FriBidiLevel* levels, size_t start, size_t end) {
  std::vector<Run> runs;
  hb_unicode_funcs_t* uf = hb_unicode_funcs_get_default();
  // Runs come out in logical order and cover the range without gaps; an empty range gives none.
  for (size_t i = start; i < end; ++i) {
    const hb_script_t s = hb_unicode_script(uf, text[i]);
    if (!runs.empty()) {
      Run& r = runs.back();
      const bool sameScript = neutralScript(s) || neutralScript(r.script) || s == r.script;
      if (r.level == levels[i] && r.face == faces[i] && sameScript) {
        // A run that began with neutral characters takes the first real script it meets: "(αβ"
        // starts as Common and becomes Greek. Without this it would go on accepting every script.
        if (neutralScript(r.script) && !neutralScript(s)) r.script = s;
        r.end = i + 1;
        continue;
      }
    }
    runs.push_back(Run{i, i + 1, levels[i], faces[i], s});
  }
  (void)f;
  return runs;
}

// The whole paragraph is passed with the run marked as a part of it, so HarfBuzz sees the context
// on both sides, as Arabic joining needs. Cluster values are therefore indexes into the paragraph,
// which the width measuring in layOutText relies on.
ShapedRun shape(FontData& f, hb_buffer_t* buf, const char32_t* text, size_t length, const Run& r) {
  hb_buffer_clear_contents(buf);
  hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text), static_cast<int>(length),
                      static_cast<unsigned>(r.start), static_cast<int>(r.end - r.start));
  // Odd embedding levels read right to left, even ones left to right.
  hb_buffer_set_direction(buf, (r.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_set_script(buf, neutralScript(r.script) ? HB_SCRIPT_LATIN : r.script);
  hb_buffer_set_language(buf, hb_language_get_default());
  // Merges a base and its marks into one cluster, so wrapping cannot separate them.
  hb_buffer_set_cluster_level(buf, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
  hb_shape(f.faces[static_cast<size_t>(r.face)]->hb, buf, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
  ShapedRun s{r, std::vector<hb_glyph_info_t>(info, info + n), std::vector<hb_glyph_position_t>(pos, pos + n)};
  return s;
}

// Puts the runs of one line in visual order (rule L2 of the bidirectional algorithm).
void reorder(std::vector<ShapedRun>& runs) {
  if (runs.empty()) return;
  // 1000 lies above any bidi level, so a line without right-to-left runs skips the loop below.
  int highest = 0, lowestOdd = 1000;
  for (const ShapedRun& r : runs) {
    highest = std::max(highest, r.run.level);
    if (r.run.level & 1) lowestOdd = std::min(lowestOdd, r.run.level);
  }
  // Reverses each stretch at or above the level, from the highest down. Runs A B C D E with levels
  // 0 1 2 1 0 become A D C B E. Only whole runs move, as their glyphs are already in visual order.
  for (int level = highest; level >= lowestOdd; --level) {
    for (size_t i = 0; i < runs.size();) {
      if (runs[i].run.level < level) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < runs.size() && runs[j].run.level >= level) ++j;
      std::reverse(runs.begin() + static_cast<long>(i), runs.begin() + static_cast<long>(j));
      i = j;
    }
  }
}

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

bool isRegionalIndicator(char32_t c) { return c >= 0x1F1E6 && c <= 0x1F1FF; }

// The text with at most kMaxJoiningCharacters characters joining each one; the rest are dropped.
std::u32string capJoining(const std::u32string& text) {
  std::u32string kept;
  kept.reserve(text.size());
  size_t joining = 0;
  for (char32_t c : text) {
    if (!followsPrevious(c))
      joining = 0;
    else if (++joining > kMaxJoiningCharacters)
      continue;
    kept.push_back(c);
  }
  return kept;
}

// The sum of the advances of a line's runs, in pixels.
double advance(const std::vector<ShapedRun>& runs) {
  long pen = 0;
  for (const ShapedRun& r : runs)
    for (const hb_glyph_position_t& p : r.pos) pen += p.x_advance;
  return pen / 64.0;
}

}  // namespace

void findLineBreaks(const char32_t* text, size_t n, char* breaks) {
  // libunibreak fails an assertion on regional indicators and on U+FFFF (which it takes for
  // the end of the text), so it is handed characters that break alike: a regional
  // indicator as an ideograph, and U+FFFF, of class XX, as a letter (XX is taken as AL).
  // The two regional indicators of a flag (UAX #14 rule LB30a) are then kept together.
  std::vector<utf32_t> mapped(text, text + n);
  for (utf32_t& c : mapped) {
    if (isRegionalIndicator(c)) c = 0x4E00;
    if (c == 0xFFFF) c = U'A';
  }
  set_linebreaks_utf32(mapped.data(), n, nullptr, breaks);
  size_t pairStart = n;  // the first of a pair still open
  for (size_t i = 0; i < n; ++i) {
    if (isRegionalIndicator(text[i])) {
      if (pairStart == n) {
        pairStart = i;
      } else {
        for (size_t k = pairStart; k < i; ++k) breaks[k] = LINEBREAK_NOBREAK;
        pairStart = n;
      }
    } else if (!followsPrevious(text[i])) {
      // Marks after a regional indicator belong to it (rule LB9): a pair can go on past them.
      pairStart = n;
    }
  }
}

namespace {

// The HarfBuzz buffer that one layout shapes all its runs in.
struct ShapingBuffer {
  ShapingBuffer() : buf(hb_buffer_create()) {}
  ~ShapingBuffer() { hb_buffer_destroy(buf); }
  ShapingBuffer(const ShapingBuffer&) = delete;
  ShapingBuffer& operator=(const ShapingBuffer&) = delete;
  hb_buffer_t* buf;
};

// One paragraph (text between line ends): its characters, their bidirectional levels (the
// direction taken from its first strong character) and the face each is drawn in.
struct Paragraph {
  const char32_t* text;
  size_t n;
  std::vector<FriBidiLevel> levels;
  std::vector<int> faces;
};

Paragraph analyse(FontData& f, const char32_t* para, size_t n) {
  Paragraph p{para, n, std::vector<FriBidiLevel>(n), std::vector<int>(n)};
  if (n > 0) {
    std::vector<FriBidiCharType> types(n);
    std::vector<FriBidiBracketType> brackets(n);
    std::vector<FriBidiChar> chars(para, para + n);
    FriBidiParType base = FRIBIDI_PAR_ON;
    fribidi_get_bidi_types(chars.data(), static_cast<FriBidiStrIndex>(n), types.data());
    fribidi_get_bracket_types(chars.data(), static_cast<FriBidiStrIndex>(n), types.data(), brackets.data());
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), static_cast<FriBidiStrIndex>(n), &base,
                                             p.levels.data()))
      std::fill(p.levels.begin(), p.levels.end(), 0);
  }
  // Faces: the font's own, else a fallback that has the character.
  int prev = -1;
  for (size_t i = 0; i < n; ++i) {
    p.faces[i] = (followsPrevious(para[i]) && prev >= 0) ? prev : f.faceFor_(para[i], prev);
    prev = p.faces[i];
  }
  return p;
}

// Characters [s, e) of the paragraph shaped as one line, run by run in logical order.
std::vector<ShapedRun> shapeLine(FontData& f, hb_buffer_t* buf, const Paragraph& p, size_t s, size_t e) {
  std::vector<ShapedRun> runs;
  for (const Run& r : itemize(f, p.text, p.faces, p.levels.data(), s, e)) runs.push_back(shape(f, buf, p.text, p.n, r));
  return runs;
}

// The paragraph's lines at a wrap width, each shaped as it is drawn.
std::vector<std::vector<ShapedRun>> wrapLines(FontData& f, hb_buffer_t* buf, const Paragraph& p, double wrap) {
  const size_t n = p.n;
  const char32_t* para = p.text;
  std::vector<std::vector<ShapedRun>> lines;
  // Where lines may end is found with the advances of the paragraph shaped whole.
  std::vector<double> widths(n, 0.0);
  std::vector<bool> clusterStart(n, false);
  for (const ShapedRun& s : shapeLine(f, buf, p, 0, n)) {
    for (size_t g = 0; g < s.info.size(); ++g) {
      widths[s.info[g].cluster] += s.pos[g].x_advance / 64.0;
      clusterStart[s.info[g].cluster] = true;
    }
  }
  std::vector<char> breaks(n);
  findLineBreaks(para, n, breaks.data());
  size_t start = 0;
  while (start < n) {
    double width = 0, inked = 0;
    size_t lastBreak = n;  // break after this character
    size_t end = start;
    for (; end < n; ++end) {
      const double next = width + widths[end];
      const double nextInked = isSpace(para[end]) ? inked : next;
      if (nextInked > wrap && end > start && clusterStart[end]) break;
      width = next;
      inked = nextInked;
      if (breaks[end] == LINEBREAK_ALLOWBREAK && end + 1 < n) lastBreak = end;
    }
    if (end < n && lastBreak != n && lastBreak >= start) end = lastBreak + 1;
    // The line shaped alone can be wider than the paragraph's advances said (a kerning
    // pair or a joining form across the break): then it ends at the break opportunity
    // before, or when it has none, one cluster earlier, until it fits or is one cluster.
    std::vector<ShapedRun> runs;
    for (;;) {
      // Spaces where a line is broken are not drawn, nor those that end the paragraph
      // past the wrap width.
      size_t shown = end;
      if (end < n)
        while (shown > start && isSpace(para[shown - 1])) --shown;
      runs = shapeLine(f, buf, p, start, shown);
      if (advance(runs) <= wrap) break;
      if (end == n && shown > start && isSpace(para[shown - 1])) {
        while (shown > start && isSpace(para[shown - 1])) --shown;
        runs = shapeLine(f, buf, p, start, shown);
        if (advance(runs) <= wrap) break;
      }
      size_t earlier = start;
      for (size_t b = end - 1; b > start && earlier == start; --b)
        if (breaks[b - 1] == LINEBREAK_ALLOWBREAK) earlier = b;
      for (size_t c = end - 1; c > start && earlier == start; --c)
        if (clusterStart[c]) earlier = c;
      if (earlier == start) break;
      end = earlier;
    }
    lines.push_back(std::move(runs));
    start = end;
  }
  return lines;
}

// Where the lines laid out so far begin in out.glyphs, and how wide each is.
struct LineSpans {
  std::vector<double> widths;
  std::vector<size_t> firstGlyph;
};

// Appends one line's glyphs in visual order, at pen positions from the line's start.
void appendLine(std::vector<ShapedRun>& shaped, LaidText& out, LineSpans& spans) {
  reorder(shaped);
  spans.firstGlyph.push_back(out.glyphs.size());
  long pen = 0;
  for (const ShapedRun& r : shaped) {
    for (size_t g = 0; g < r.info.size(); ++g) {
      LaidGlyph lg;
      lg.face = r.run.face;
      lg.glyph = r.info[g].codepoint;
      lg.xAdvance = r.pos[g].x_advance;
      lg.xOffset = r.pos[g].x_offset;
      lg.yOffset = r.pos[g].y_offset;
      lg.x = (pen + r.pos[g].x_offset) / 64.0;
      lg.y = -r.pos[g].y_offset / 64.0;
      lg.line = out.lines;
      pen += r.pos[g].x_advance;
      out.glyphs.push_back(lg);
    }
  }
  spans.widths.push_back(pen / 64.0);
  ++out.lines;
}

// Aligns each line, then places the block relative to the anchor, and sets its box.
void placeBlock(const FontData& f, const TextLayout& layout, const LineSpans& spans, LaidText& out) {
  const FT_Size_Metrics& m = f.faces[0]->ft->size->metrics;
  const double ascent = m.ascender / 64.0, descent = -m.descender / 64.0;
  const double step = m.height / 64.0 * layout.lineSpacing;
  const double height = ascent + descent + step * (out.lines - 1);
  double firstBaseline = ascent;  // TOP
  if (layout.anchor == TextLayout::MIDDLE) firstBaseline = ascent - height / 2;
  if (layout.anchor == TextLayout::BASELINE) firstBaseline = 0;
  if (layout.anchor == TextLayout::BOTTOM) firstBaseline = ascent - height;
  double left = 0, right = 0;
  for (int l = 0; l < out.lines; ++l) {
    const double w = spans.widths[static_cast<size_t>(l)];
    const double x0 = layout.align == TextLayout::LEFT ? 0 : layout.align == TextLayout::CENTER ? -w / 2 : -w;
    left = l == 0 ? x0 : std::min(left, x0);
    right = l == 0 ? x0 + w : std::max(right, x0 + w);
    const size_t end = l + 1 < out.lines ? spans.firstGlyph[static_cast<size_t>(l) + 1] : out.glyphs.size();
    for (size_t g = spans.firstGlyph[static_cast<size_t>(l)]; g < end; ++g) {
      out.glyphs[g].x += x0;
      out.glyphs[g].y += firstBaseline + step * l;
    }
  }
  out.left = left;
  out.width = right - left;
  out.top = firstBaseline - ascent;
  out.height = height;
}

}  // namespace

// The phases: each paragraph analysed (levels, faces), broken into lines shaped as drawn,
// the lines' glyphs appended in visual order; then the block aligned and anchored.
void layOutText(FontData& f, const std::u32string& input, const TextLayout& layout, LaidText& out) {
  out = LaidText();
  const std::u32string text = capJoining(input);
  ShapingBuffer shaping;
  LineSpans spans;
  size_t paraStart = 0;
  while (paraStart <= text.size()) {
    size_t paraEnd = text.find(U'\n', paraStart);
    if (paraEnd == std::u32string::npos) paraEnd = text.size();
    const Paragraph p = analyse(f, text.data() + paraStart, paraEnd - paraStart);
    std::vector<std::vector<ShapedRun>> lines;
    if (layout.wrapWidth > 0 && p.n > 0) {
      lines = wrapLines(f, shaping.buf, p, layout.wrapWidth);
    } else {
      lines.push_back(shapeLine(f, shaping.buf, p, 0, p.n));
    }
    for (std::vector<ShapedRun>& shaped : lines) appendLine(shaped, out, spans);
    paraStart = paraEnd + 1;
  }
  placeBlock(f, layout, spans, out);
}

}  // namespace Oculomata
