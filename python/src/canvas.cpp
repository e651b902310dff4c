// Canvas and Display: drawing, the batches from NumPy arrays, flipping, onsets, the frame
// log and the readout.
#include <cmath>
#include <cstring>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

// Turns Python calls into drawing on a Canvas, or on the default canvas through the static
// Display. Array arguments arrive as row-major arrays of double; pointsOf, colorsOf and rectsOf
// check their shape and copy them into function-static vectors, which CanvasDrawing and pixArrays
// pass on by reference. Those vectors are shared by all calls, so a result lasts until the same
// helper runs again, and the bindings that use them keep the GIL to stop two threads from filling
// them at once. layoutOf serves the text calls of both classes and the TextLayout constructor.
TextLayout layoutOf(TextLayout::Align align, TextLayout::Anchor anchor, double wrapWidth, double lineSpacing) {
  TextLayout l;
  l.align = align;
  l.anchor = anchor;
  l.wrapWidth = wrapWidth;
  l.lineSpacing = lineSpacing;
  return l;
}

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

// The batches' arrays are filled anew for every call from the same vectors, so that a frame
// loop allocates nothing once they have grown.
std::vector<Point>& pointsOf(const Doubles& xy, const char* what) {
  // Shrinking a vector keeps its capacity: after a call with 1000 points, one with 10 and then one
  // with 1000 again need no new memory. A caller that needs two point arrays at once has to copy
  // the first, since the second call overwrites it.
  static std::vector<Point> points;
  // The number of dimensions is tested first because asking for shape(1) of a one-dimensional
  // array raises an error of its own. A single point must be given as [[x, y]], not [x, y]; an
  // array of shape (0, 2) is accepted and gives no points.
  if (xy.ndim() != 2 || xy.shape(1) != 2)
    throw py::value_error(std::string(what) + " must be an array of shape (N, 2)");
  const py::ssize_t n = xy.shape(0);
  points.resize(static_cast<size_t>(n));
  // The rows are copied below as raw bytes, so padding or a further member in Point would shift
  // each point after the first. The check covers the size; the copy also relies on x lying before
  // y.
  static_assert(sizeof(Point) == 2 * sizeof(double), "a Point is two doubles");
  // The array is contiguous, so one copy takes all rows: 3 points are 6 doubles, or 48 bytes. It
  // is skipped for no rows because an empty vector may give a null pointer, which memcpy must not
  // receive even for zero bytes.
  if (n > 0) std::memcpy(static_cast<void*>(points.data()), xy.data(), sizeof(double) * 2 * static_cast<size_t>(n));
  return points;
}

std::vector<Color>& colorsOf(const Doubles& rgba) {
  static std::vector<Color> colors;
  // Three columns are accepted as well as four, so colours without an alpha need no extra column.
  // As with points, a lone colour such as [1, 0, 0] is one-dimensional and is refused here.
  if (rgba.ndim() != 2 || (rgba.shape(1) != 4 && rgba.shape(1) != 3))
    throw py::value_error("colors must be an array of shape (N, 4) or (N, 3)");
  const py::ssize_t n = rgba.shape(0), k = rgba.shape(1);
  colors.resize(static_cast<size_t>(n));
  const double* p = rgba.data();
  // The step is k, the number of columns, so row i starts at element i * k: with three columns row
  // 2 starts at element 6. The alpha is read only when a fourth column exists; otherwise p[3]
  // would belong to the next row, or lie past the end for the last one, and 1.0 is used. Each
  // colour goes through Color::set, so Color need not be laid out as doubles.
  for (py::ssize_t i = 0; i < n; ++i, p += k) colors[i].set(p[0], p[1], p[2], k == 4 ? p[3] : 1.0);
  return colors;
}

std::vector<Rectangle>& rectsOf(const Doubles& ltrb) {
  static std::vector<Rectangle> rects;
  // A single rectangle has to be given as [[left, top, right, bottom]]. No rows at all is accepted
  // in the shape (0, 4).
  if (ltrb.ndim() != 2 || ltrb.shape(1) != 4)
    throw py::value_error("rects must be an array of shape (N, 4): left, top, right, bottom");
  const py::ssize_t n = ltrb.shape(0);
  rects.resize(static_cast<size_t>(n));
  const double* p = ltrb.data();
  // Filled through set rather than as raw bytes, so nothing here depends on how Rectangle is laid
  // out. The columns keep their order: the row [10, 20, 30, 40] becomes set(10, 20, 30, 40).
  for (py::ssize_t i = 0; i < n; ++i, p += 4) rects[i].set(p[0], p[1], p[2], p[3]);
  return rects;
}

// A colour argument of the batches: one Color, or an array of one colour per object.
bool isOneColor(const py::object& c) {
  // A tuple is one colour unless its first item is itself a tuple: (1, 0, 0) is one colour, ((1,
  // 0, 0), (0, 1, 0)) is one colour per object. Lists and NumPy arrays match none of the tests and
  // so take the array path, where [1, 0, 0] is refused for its single dimension. The tuple is
  // borrowed without a conversion, which is sound because the test before it has established the
  // type.
  return py::isinstance<Color>(c) || py::isinstance<py::float_>(c) || py::isinstance<py::int_>(c) ||
         (py::isinstance<py::tuple>(c) && !py::isinstance<py::tuple>(py::reinterpret_borrow<py::tuple>(c)[0]));
}

// Holds a canvas open in Python; with-statement closes it.
struct CanvasDrawing {
  // Target is const Canvas or DisplayTarget. It must offer dots both for one Color and for a
  // vector of them, since both branches are compiled for each target.
  template <class Target>
  static void dots(Target& t, const Doubles& xy, double diameter, const py::object& color, DotShape shape) {
    // The points are converted before the colour is looked at, and both before the target is
    // called, so a bad argument raises with nothing drawn by this call.
    std::vector<Point>& points = pointsOf(xy, "xy");
    if (isOneColor(color)) {
      const Color c = color.cast<Color>();
      t.dots(points, diameter, c, shape);
    } else {
      // The array made by the cast is a temporary that ends with this statement. That is harmless
      // because colorsOf has copied its numbers into the static vector, which is what the
      // reference names.
      std::vector<Color>& colors = colorsOf(color.cast<Doubles>());
      t.dots(points, diameter, colors, shape);
    }
  }
  template <class Target>
  static void rects(Target& t, const Doubles& ltrb, const py::object& color) {
    // The rectangles and the colours live in different static vectors, so converting the colours
    // below does not disturb rs.
    std::vector<Rectangle>& rs = rectsOf(ltrb);
    if (isOneColor(color)) {
      t.rects(rs, color.cast<Color>());
    } else {
      // The type of the second argument picks the overload: a vector of colours here, a single
      // Color in the branch above.
      t.rects(rs, colorsOf(color.cast<Doubles>()));
    }
  }
  template <class Target>
  static void lines(Target& t, const Doubles& endpoints, double width, const Color& c) {
    // Two successive rows make a segment, so 6 rows give 3 segments: rows 0 and 1, 2 and 3, 4 and
    // 5. The colour is typed as Color rather than as a Python object, so an array of colours is
    // turned away when the arguments are matched.
    t.lines(pointsOf(endpoints, "endpoints"), width, c);
  }
};

// The static Display forwards through a stand-in object with the same calls.
struct DisplayTarget {
  // Display's functions are static, while the CanvasDrawing templates call members of an object.
  // This type holds no data, so making one for each call costs nothing. A drawing call added to
  // CanvasDrawing for Display needs a member here too, in both colour forms if the template uses
  // both, or the binding does not compile.
  void dots(const std::vector<Point>& p, double d, const Color& c, DotShape s) { Display::dots(p, d, c, s); }
  void dots(const std::vector<Point>& p, double d, const std::vector<Color>& c, DotShape s) { Display::dots(p, d, c, s); }
  void rects(const std::vector<Rectangle>& r, const Color& c) { Display::rects(r, c); }
  void rects(const std::vector<Rectangle>& r, const std::vector<Color>& c) { Display::rects(r, c); }
  void lines(const std::vector<Point>& p, double w, const Color& c) { Display::lines(p, w, c); }
};

// One colour is drawn with a pix call for each point, while separate colours go to the canvas in a
// single call with a count and two pointers.
void pixArrays(const Canvas& canvas, const Doubles& xy, const py::object& color) {
  std::vector<Point>& points = pointsOf(xy, "xy");
  // Returns before the colour is examined, so with no points even an unusable colour raises
  // nothing, and the call below is not made with pointers from empty vectors.
  if (points.empty()) return;
  if (isOneColor(color)) {
    const Color c = color.cast<Color>();
    for (const Point& p : points) canvas.pix(p, c);
  } else {
    std::vector<Color>& colors = colorsOf(color.cast<Doubles>());
    // The canvas gets one count for both pointers, so with 5 points and 4 colours it would be told
    // to read a fifth colour that does not exist. Too many colours are refused as well, rather
    // than dropping the extra ones unnoticed.
    if (colors.size() != points.size()) throw py::value_error("as many colours as points are needed");
    canvas.pix(static_cast<int>(points.size()), points.data(), colors.data());
  }
}

}  // namespace

// The order in here matters. A default such as TextLayout::LEFT or Canvas::BACK is turned into a
// Python object at the moment its def runs, so the enum it belongs to must already be registered;
// otherwise importing the module fails. Hence each class is declared first, its enums next, its
// methods after them, and Display after Canvas.
void bindCanvas(py::module_& m) {
  py::class_<TextLayout> layout(m, "TextLayout", "How a block of text is placed around the point it is drawn at.");
  // The enum is nested in TextLayout, and export_values copies its names one level up, so both
  // TextLayout.Align.LEFT and TextLayout.LEFT work.
  py::enum_<TextLayout::Align>(layout, "Align", "Where each line sits horizontally.")
      .value("LEFT", TextLayout::LEFT)
      .value("CENTER", TextLayout::CENTER)
      .value("RIGHT", TextLayout::RIGHT)
      .export_values();
  py::enum_<TextLayout::Anchor>(layout, "Anchor", "What y is: the block's top, its middle, the first baseline, or its bottom.")
      .value("TOP", TextLayout::TOP)
      .value("MIDDLE", TextLayout::MIDDLE)
      .value("BASELINE", TextLayout::BASELINE)
      .value("BOTTOM", TextLayout::BOTTOM)
      .export_values();
  // layoutOf is used as the constructor, so TextLayout(...) in Python takes the same four settings
  // with the same defaults as the text calls. The fields can also be changed afterwards.
  layout.def(py::init(&layoutOf), py::arg("align") = TextLayout::LEFT, py::arg("anchor") = TextLayout::TOP,
             py::arg("wrapWidth") = 0.0, py::arg("lineSpacing") = 1.0)
      .def_readwrite("align", &TextLayout::align)
      .def_readwrite("anchor", &TextLayout::anchor)
      .def_readwrite("wrapWidth", &TextLayout::wrapWidth)
      .def_readwrite("lineSpacing", &TextLayout::lineSpacing);

  // Kept in a variable instead of one long chain, because the enums below need the class as their
  // scope and the methods need the enums for their defaults.
  py::class_<Canvas> canvas(m, "Canvas",
                            "The full-screen drawing surface: one display in a given mode, drawing, and frame flipping "
                            "that shows each frame for a whole number of refresh periods and counts the periods it "
                            "missed. Main thread only. Use it in a with-statement to close it.");
  py::enum_<Canvas::DotShape>(canvas, "DotShape", "How a batched dot covers pixels.")
      .value("SQUARE_DOT", Canvas::SQUARE_DOT)
      .value("ROUND_DOT", Canvas::ROUND_DOT)
      .export_values();
  // Although it has a single value, the enum is needed: it is the default of the opening calls,
  // and its type tells Canvas(mode) apart from the constructor that takes a width and a height.
  py::enum_<Canvas::CanvasMode>(canvas, "CanvasMode", "How a canvas takes the display: full screen is the one mode.")
      .value("FULLSCREEN", Canvas::FULLSCREEN)
      .export_values();
  py::enum_<Canvas::TargetSurface>(canvas, "TargetSurface", "Which buffers clear and draw.")
      .value("BOTH", Canvas::BOTH)
      .value("BACK", Canvas::BACK)
      .value("FRONT", Canvas::FRONT)
      .export_values();
  // export_values has put these names on the Canvas class; the two assignments put them on the
  // module as well. They convert an enum value to Python, so they have to follow the registration
  // of DotShape.
  m.attr("SQUARE_DOT") = Canvas::SQUARE_DOT;
  m.attr("ROUND_DOT") = Canvas::ROUND_DOT;

  // The calls that open the display or wait for a frame release the GIL; drawing calls keep it.
  // __enter__ returns a reference, so the with-statement works on this canvas and not on a copy.
  // __exit__ ignores the exception details and returns None, so an exception from the body is
  // passed on after the canvas closes. Overloads are tried in the order registered: var takes long
  // before double, so 3 is handled as a whole number, while 2.5, which the integer conversion
  // refuses, reaches the double form. Some methods have two names, such as release and close.
  canvas.def(py::init<>(), "Builds a closed canvas.")
      .def(py::init<int, int, int, double, Canvas::CanvasMode>(), py::arg("width"), py::arg("height"),
           py::arg("colorDepth") = 32, py::arg("refreshRate") = 60.0, py::arg("mode") = Canvas::FULLSCREEN, ReleaseGil(),
           "Builds and opens at width x height, colorDepth bits, refreshRate Hz.")
      .def(py::init<Canvas::CanvasMode>(), py::arg("mode"), ReleaseGil(), "Builds and opens at the display's current mode.")
      .def("__enter__", [](Canvas& c) -> Canvas& { return c; }, py::return_value_policy::reference)
      .def("__exit__", [](Canvas& c, py::args) { c.release(); }, "Closes the canvas.")
      .def("set", py::overload_cast<int, int, int, double, Canvas::CanvasMode>(&Canvas::set), py::arg("width"),
           py::arg("height"), py::arg("colorDepth") = 32, py::arg("refreshRate") = 60.0,
           py::arg("mode") = Canvas::FULLSCREEN, ReleaseGil(),
           "Opens a full-screen display in that mode; raises CANVAS_EXISTS when already open.")
      .def("set", py::overload_cast<Canvas::CanvasMode>(&Canvas::set), py::arg("mode"), ReleaseGil())
      .def("release", &Canvas::release, "Closes the display; nothing when closed.")
      .def("close", &Canvas::release, "Closes the display (release).")
      .def("isCreated", &Canvas::isCreated)
      .def("getWidth", &Canvas::getWidth)
      .def("getHeight", &Canvas::getHeight)
      .def("getColorDepth", &Canvas::getColorDepth)
      .def("getRefreshRate", &Canvas::getRefreshRate)
      .def("getHcenter", &Canvas::getHcenter)
      .def("getVcenter", &Canvas::getVcenter)
      .def("getCenter", &Canvas::getCenter)
      .def("setClearColor", &Canvas::setClearColor, py::arg("c"))
      .def("setPhysicalSettings", &Canvas::setPhysicalSettings, py::arg("physicalWidth"), py::arg("physicalHeight"),
           py::arg("viewingDistance"), py::arg("horizontalPixels"), py::arg("verticalPixels"),
           "Physical size of the displayed area, viewing distance (same unit) and pixel counts.")
      .def("horizontalArcdegToPixel", &Canvas::horizontalArcdegToPixel, py::arg("degrees"))
      .def("varticalArcdegToPixel", &Canvas::varticalArcdegToPixel, py::arg("degrees"))
      .def("verticalArcdegToPixel", &Canvas::varticalArcdegToPixel, py::arg("degrees"))
      .def("getDisplayHorizontalPixelNumber", &Canvas::getDisplayHorizontalPixelNumber)
      .def("getDisplayVerticalPixelNumber", &Canvas::getDisplayVerticalPixelNumber)
      .def("pix", py::overload_cast<double, double, const Color&>(&Canvas::pix, py::const_), py::arg("x"), py::arg("y"),
           py::arg("c"), "One point; integer coordinates select that pixel.")
      .def("pix", py::overload_cast<const Point&, const Color&>(&Canvas::pix, py::const_), py::arg("p"), py::arg("c"))
      .def("pixels", &pixArrays, py::arg("xy"), py::arg("color"), "Points at xy[N, 2] in one colour or colors[N, 4].")
      .def("line", py::overload_cast<double, double, double, double, const Color&>(&Canvas::line, py::const_),
           py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"), py::arg("c"))
      .def("line", py::overload_cast<const Point&, const Point&, const Color&>(&Canvas::line, py::const_),
           py::arg("a"), py::arg("b"), py::arg("c"))
      .def("rect", &Canvas::rect, py::arg("r"), py::arg("c"), "Fills the pixels of r, both edges inclusive.")
      .def("oval", &Canvas::oval, py::arg("r"), py::arg("c"), "Fills the ellipse fitted to r.")
      .def("dots", &CanvasDrawing::dots<const Canvas>, py::arg("xy"), py::arg("diameter"), py::arg("color"),
           py::arg("shape") = Canvas::ROUND_DOT,
           "Dots at xy[N, 2], in one colour or colour i from colors[N, 4] (each built as a Color); one "
           "vertex-array submission.")
      .def("rects", &CanvasDrawing::rects<const Canvas>, py::arg("ltrb"), py::arg("color"),
           "Filled rectangles from ltrb[N, 4] (left, top, right, bottom), in one colour or colors[N, 4].")
      .def("lines", &CanvasDrawing::lines<const Canvas>, py::arg("endpoints"), py::arg("width"), py::arg("c"),
           "Segments from endpoints[2k] to endpoints[2k + 1] (an array of shape (2K, 2)).")
      .def("clear", py::overload_cast<Color, Canvas::TargetSurface>(&Canvas::clear), py::arg("c"),
           py::arg("t") = Canvas::BACK, "Clears the target buffer(s) to c; leaves the back buffer selected.")
      .def("clear", py::overload_cast<Canvas::TargetSurface>(&Canvas::clear), py::arg("t") = Canvas::BACK,
           "Clears in the canvas's clear colour.")
      .def("copy", &Canvas::copy, py::arg("source"), py::arg("target"), py::arg("fillSource"), py::arg("fillColor"))
      .def("to", &Canvas::to, py::arg("image"), py::arg("r"), "Reads the screen rectangle r into image.")
      .def("progressbar", py::overload_cast<double>(&Canvas::progressbar), py::arg("ratio"))
      .def("progressbar", py::overload_cast<Rectangle&, Color, Color>(&Canvas::progressbar), py::arg("r"),
           py::arg("fill"), py::arg("background"))
      .def("progressbar", py::overload_cast<double, double, double, double, Color, Color>(&Canvas::progressbar),
           py::arg("left"), py::arg("top"), py::arg("right"), py::arg("bottom"), py::arg("fill"), py::arg("background"))
      .def("msg", py::overload_cast<const std::string&, double, double, Color>(&Canvas::msg, py::const_),
           py::arg("text"), py::arg("x"), py::arg("y"), py::arg("c"), "Text in the bitmap font.")
      .def("message", py::overload_cast<const std::string&, double, double, Color>(&Canvas::msg, py::const_),
           py::arg("text"), py::arg("x"), py::arg("y"), py::arg("c"))
      .def("var", &Canvas::var<long>, py::arg("value"), py::arg("x"), py::arg("y"), py::arg("c"),
           py::arg("leftAligned") = true, "A number in the segment font.")
      .def("var", &Canvas::var<double>, py::arg("value"), py::arg("x"), py::arg("y"), py::arg("c"),
           py::arg("leftAligned") = true)
      .def(
          "text",
          [](const Canvas& c, const Font& font, const std::string& utf8, double x, double y, const Color& color,
             TextLayout::Align align, TextLayout::Anchor anchor, double wrapWidth, double lineSpacing) {
            // Python passes the layout as separate keywords, and they are gathered into a
            // TextLayout for this one call. The defaults are written out again below, so a change
            // to those of the TextLayout constructor has to be repeated here and in Display's
            // text.
            c.text(font, utf8, x, y, color, layoutOf(align, anchor, wrapWidth, lineSpacing));
          },
          py::arg("font"), py::arg("text"), py::arg("x"), py::arg("y"), py::arg("c"), py::arg("align") = TextLayout::LEFT,
          py::arg("anchor") = TextLayout::TOP, py::arg("wrapWidth") = 0.0, py::arg("lineSpacing") = 1.0,
          "UTF-8 text in a TrueType font, placed at (x, y) as the layout says.")
      .def("flip", py::overload_cast<int>(&Canvas::flip), py::arg("n") = 1, ReleaseGil(),
           "Overlays and swap, then hold the frame n refresh periods from its own onset; counts the periods missed.")
      .def("displayFrame", &Canvas::displayFrame, ReleaseGil())
      .def("flipAfter", &Canvas::flipAfter, py::arg("n"), ReleaseGil(),
           "Overlays, then show the new frame for n swaps (its onset is the first) and count; no clock wait.")
      .def("lastFailedFrames", &Canvas::lastFailedFrames)
      .def("initFPS", &Canvas::initFPS)
      .def("watchFPS", &Canvas::watchFPS)
      .def("ignoreFPS", &Canvas::ignoreFPS)
      .def("showFPS", &Canvas::showFPS, "The readout in the top-right corner at every flip.")
      .def("hideFPS", &Canvas::hideFPS)
      .def("displayFPS", &Canvas::displayFPS)
      .def("lastFlipTime", &Canvas::lastFlipTime, "When the last flipped frame reached the screen.")
      .def("nextOnsetDue", &Canvas::nextOnsetDue,
           "The earliest time the next flip's frame can appear: the last onset plus the periods it was to stay.")
      .def("framesFor", &Canvas::framesFor, py::arg("ms"),
           "The whole number of refresh periods nearest to ms (halves round up), for flip(n); raises \"ARGUMENT "
           "ERROR\" for a negative or non-finite duration, \"API Error\" when closed.")
      .def("durationOf", &Canvas::durationOf, py::arg("frames"), "How long frames refresh periods last, in ms.")
      .def("openTime", &Canvas::openTime, "When the canvas was opened: the origin of the frame log's onsets.")
      .def("recordFrames", &Canvas::recordFrames, py::arg("on") = true)
      .def("saveFrameLog", &Canvas::saveFrameLog, py::arg("path"),
           "Writes the log as CSV: frame,periods,onset_ms,interval_ms,failed.")
      .def("frameLogSize", &Canvas::frameLogSize)
      .def("frameLogDropped", &Canvas::frameLogDropped)
      .def("flipCount", &Canvas::flipCount)
      .def("getTotalFrames", &Canvas::getTotalFrames)
      .def("getTotalFailedFrames", &Canvas::getTotalFailedFrames)
      .def("getLastInterval", &Canvas::getLastInterval)
      .def("getFrameDuration", &Canvas::getFrameDuration)
      .def("getArea", &Canvas::getArea);

  // No constructor is registered, so Python cannot make a Display; everything is called on the
  // class.
  py::class_<Display> display(m, "Display", "The default-canvas facade: forwards to the first canvas opened.");
  // The defaults here use Canvas's enums, registered above. The two flips release the GIL as
  // Canvas's do. defaultCanvas names the reference policy because a returned pointer would
  // otherwise pass to Python's ownership, and Python would delete a canvas it does not own; a null
  // pointer arrives as None.
  display.def_static("clear", py::overload_cast<Color, Canvas::TargetSurface>(&Display::clear), py::arg("c"),
                     py::arg("t") = Canvas::BACK)
      .def_static("pix", py::overload_cast<double, double, const Color&>(&Display::pix), py::arg("x"), py::arg("y"),
                  py::arg("c"))
      .def_static("line", py::overload_cast<double, double, double, double, const Color&>(&Display::line),
                  py::arg("x1"), py::arg("y1"), py::arg("x2"), py::arg("y2"), py::arg("c"))
      .def_static("rect", &Display::rect, py::arg("r"), py::arg("c"))
      .def_static("oval", &Display::oval, py::arg("r"), py::arg("c"))
      .def_static(
          "dots",
          [](const Doubles& xy, double d, const py::object& c, DotShape s) {
            // The target needs a name because the templates take it by non-const reference, which
            // a temporary cannot bind to.
            DisplayTarget t;
            CanvasDrawing::dots(t, xy, d, c, s);
          },
          py::arg("xy"), py::arg("diameter"), py::arg("color"), py::arg("shape") = Canvas::ROUND_DOT)
      .def_static(
          "rects",
          [](const Doubles& r, const py::object& c) {
            DisplayTarget t;
            // From here the path is the same as for a canvas, including the shape checks and the
            // choice between one colour and many.
            CanvasDrawing::rects(t, r, c);
          },
          py::arg("ltrb"), py::arg("color"))
      .def_static(
          "lines",
          [](const Doubles& e, double w, const Color& c) {
            DisplayTarget t;
            // The endpoints pass through the same static vector as the points of dots and pixels,
            // which is free again because those calls have finished with it.
            CanvasDrawing::lines(t, e, w, c);
          },
          py::arg("endpoints"), py::arg("width"), py::arg("c"))
      .def_static("msg", py::overload_cast<const std::string&, double, double, Color>(&Display::msg), py::arg("text"),
                  py::arg("x"), py::arg("y"), py::arg("c"))
      .def_static(
          "text",
          [](const Font& font, const std::string& utf8, double x, double y, const Color& color, TextLayout::Align align,
             TextLayout::Anchor anchor, double wrapWidth, double lineSpacing) {
            // Uses the same layoutOf as the canvas's text, so equal keywords give an equal layout
            // in both.
            Display::text(font, utf8, x, y, color, layoutOf(align, anchor, wrapWidth, lineSpacing));
          },
          py::arg("font"), py::arg("text"), py::arg("x"), py::arg("y"), py::arg("c"), py::arg("align") = TextLayout::LEFT,
          py::arg("anchor") = TextLayout::TOP, py::arg("wrapWidth") = 0.0, py::arg("lineSpacing") = 1.0)
      .def_static("progressbar", py::overload_cast<double>(&Display::progressbar), py::arg("ratio"))
      .def_static("flip", py::overload_cast<int>(&Display::flip), py::arg("n") = 1, ReleaseGil())
      .def_static("flipAfter", &Display::flipAfter, py::arg("n"), ReleaseGil())
      .def_static("setClearColor", &Display::setClearColor, py::arg("c"))
      .def_static("getRefreshRate", &Display::getRefreshRate)
      .def_static("getWidth", &Display::getWidth)
      .def_static("getHeight", &Display::getHeight)
      .def_static("getColorDepth", &Display::getColorDepth)
      .def_static("getHcenter", &Display::getHcenter)
      .def_static("getVcenter", &Display::getVcenter)
      .def_static("getCenter", &Display::getCenter)
      .def_static("lastFailedFrames", &Display::lastFailedFrames)
      .def_static("initFPS", &Display::initFPS)
      .def_static("watchFPS", &Display::watchFPS)
      .def_static("ignoreFPS", &Display::ignoreFPS)
      .def_static("showFPS", &Display::showFPS)
      .def_static("hideFPS", &Display::hideFPS)
      .def_static("lastFlipTime", &Display::lastFlipTime)
      .def_static("recordFrames", &Display::recordFrames, py::arg("on") = true)
      .def_static("saveFrameLog", &Display::saveFrameLog, py::arg("path"))
      .def_static("defaultCanvas", []() { return Display::the_canvas; }, py::return_value_policy::reference,
                  "The default canvas, or None.");
}

}  // namespace OculomataPython
