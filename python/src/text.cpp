// TrueType fonts and typed lines of text.
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

// The TextLayout enums must be registered before this runs, because measure() converts LEFT and
// TOP to Python objects as it is defined.
void bindText(py::module_& m) {
  py::class_<Font>(m, "Font",
                   "TrueType and OpenType fonts at one pixel size: shaped with HarfBuzz, laid out by the Unicode "
                   "bidirectional algorithm, with missing characters taken from other installed fonts.")
      .def(py::init<const std::string&, double>(), py::arg("nameOrPath"), py::arg("pixelSize"),
           "A fontconfig pattern or a font file's path, at pixelSize pixels per em; raises \"FONT ERROR\".")
      .def("ascent", &Font::ascent, "Pixels from the baseline up to the top of the tallest glyphs.")
      .def("descent", &Font::descent, "Pixels from the baseline down to the bottom of the lowest glyphs.")
      .def("lineHeight", &Font::lineHeight, "Pixels from one baseline to the next at a line spacing of 1.")
      .def(
          "measure",
          [](const Font& f, const std::string& utf8, TextLayout::Align align, TextLayout::Anchor anchor,
             double wrapWidth, double lineSpacing) {
            // Python passes the layout as separate keywords with defaults; layoutOf gathers the
            // four into the one layout argument that Font::measure takes.
            return f.measure(utf8, layoutOf(align, anchor, wrapWidth, lineSpacing));
          },
          py::arg("text"), py::arg("align") = TextLayout::LEFT, py::arg("anchor") = TextLayout::TOP,
          py::arg("wrapWidth") = 0.0, py::arg("lineSpacing") = 1.0,
          "The pixel-inclusive box that text drawn at (0, 0) with this layout fills.")
      .def("file", &Font::file, "The file the font was loaded from.")
      .def("pixelSize", &Font::pixelSize, "The pixel size it was made at.")
      .def("atlasPages", &Font::atlasPages);

  // The cast names the exact signature, so the compiler can choose among overloads of askText. A
  // function pointer carries no default arguments, so the empty initial text has to be given here.
  // The call lasts until the typist finishes or gives up, hence ReleaseGil(), which keeps other
  // Python threads from being held up for that long.
  m.def("askText",
        static_cast<std::string (*)(Canvas&, const Font&, const std::string&, const std::string&)>(&askText),
        py::arg("canvas"), py::arg("font"), py::arg("prompt"), py::arg("initial") = "",
        ReleaseGil(),
        "Shows prompt and an editable line, flipping frames until Return, and returns the line; raises "
        "TextEntryAbandoned on Escape.");
}

}  // namespace OculomataPython
