#pragma once
// Private to the library: not installed, not part of <oculomata.h>.
// Laying text out: paragraphs at '\n', bidirectional levels (FriBidi), runs of one level,
// face and script shaped by HarfBuzz, wrapping at line-break opportunities (libunibreak),
// runs put in visual order, lines aligned and anchored.
#include <string>

#include "text/laid_text.h"
#include "core/text_layout.h"

namespace Oculomata {

struct FontData;

// Lays text out with font f into out (replaced).
void layOutText(FontData& f, const std::u32string& text, const TextLayout& layout, LaidText& out);

}  // namespace Oculomata
