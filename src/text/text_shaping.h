#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Laying text out: paragraphs at '\n', bidirectional levels (FriBidi), runs of one level,
// face and script shaped by HarfBuzz, wrapping at line-break opportunities (libunibreak),
// runs put in visual order, lines aligned and anchored.
#include <cstddef>
#include <string>

#include "text/laid_text.h"
#include "core/text_layout.h"

namespace Oculomata {

struct FontData;

// The most characters that join the one before them (combining marks, joiners, variation
// selectors) shaped after one character; further ones are dropped. A long stack of marks
// is shaped in quadratic time, and HarfBuzz fails on one of 65,536; the Stream-Safe Text
// Format (UAX #15) bounds such runs at 30 too.
constexpr size_t kMaxJoiningCharacters = 30;

// The line-break opportunities of the n characters of text by UAX #14 (libunibreak), one
// LINEBREAK_* value per character in breaks: whether a line may end after it.
void findLineBreaks(const char32_t* text, size_t n, char* breaks);

// Lays text out with font f into out (replaced). Lines wrapped at layout.wrapWidth are
// broken where they fit as drawn: each line's advance is at most the wrap width unless it
// is one cluster. Spaces at a wrapped line's end are not drawn, nor those that end a
// paragraph past the wrap width.
void layOutText(FontData& f, const std::u32string& text, const TextLayout& layout, LaidText& out);

}  // namespace Oculomata
