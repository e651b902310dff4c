// Values: colours, points, rectangles, ranges, angles and lengths, the clock, random numbers.
#include <cmath>
#include <sstream>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// The tuple's length picks the constructor: (1, 0, 0) uses the three-value one, (1, 0, 0, 0.5) the
// one with alpha, and another length raises ValueError. The elements are cast one by one to
// double, so whole numbers are accepted, and an element that is not a number makes the cast throw.
// The tuple constructor of Color is this function, so implicit conversion from a tuple runs
// through it too.
Color colorFromTuple(const py::tuple& t) {
  if (t.size() == 3) return Color(t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>());
  if (t.size() == 4)
    return Color(t[0].cast<double>(), t[1].cast<double>(), t[2].cast<double>(), t[3].cast<double>());
  throw py::value_error("a colour is (r, g, b) or (r, g, b, a)");
}

// One end of a Python range: None is unbounded on that side.
Range::_RANGE endOf(const py::object& limit, bool open, Range::_MINMAX unbounded) {
  Range::_RANGE end{};
  // Closure is stored before the limit is looked at, so an unbounded end keeps its open or closed
  // flag: Range(None, 5, lowerOpen=True) reports lowerOpen as True and prints as Range(-inf, 5].
  end.closure = open ? Range::OPEN : Range::CLOSED;
  if (limit.is_none()) {
    // The caller says which side this is: the Range constructor passes MIN for the lower end and
    // MAX for the upper one.
    end.kind = unbounded;
    // The 0 is only a filler. limitOf and rangeText test kind before they read value, and new code
    // that reads an end must do the same, or an unbounded side would look like a limit of 0.
    end.value = 0;
  } else {
    end.kind = Range::VALUE;
    end.value = limit.cast<double>();
  }
  return end;
}

// The inverse of endOf for the limit: a kind other than VALUE turns back into None, so what Python
// passed as None is read back as None and not as the filler 0.
py::object limitOf(const Range::_RANGE& end) {
  if (end.kind != Range::VALUE) return py::none();
  return py::float_(end.value);
}

// Writes interval notation, with the bracket taken from closure and the number from kind and
// value, each end on its own. Range(2, 60, upperOpen=True) gives "Range[2, 60)", and Range() gives
// "Range[-inf, inf]". The text is for reading and is not a Python call that would rebuild the
// range. The stream keeps its default six significant digits, so a limit of 1234567 appears as
// 1.23457e+06.
std::string rangeText(const Range& r) {
  std::ostringstream out;
  out << (r.lower.closure == Range::OPEN ? "(" : "[");
  if (r.lower.kind == Range::VALUE) out << r.lower.value; else out << "-inf";
  out << ", ";
  if (r.upper.kind == Range::VALUE) out << r.upper.value; else out << "inf";
  out << (r.upper.closure == Range::OPEN ? ")" : "]");
  return "Range" + out.str();
}

}  // namespace

// Registers the value types on the module, then the clock and random functions. Color and Point
// come before Rectangle, whose signatures name them, so that pybind11 can write Python type names
// into the generated help. The functions that bind other parts of the module and use these types
// as default arguments rely on this one having run first.
void bindCore(py::module_& m) {
  // The class object is kept in a variable because the named colours are added to it in a loop
  // after the chain. Two routes bypass the correction: assigning r, g, b or a writes the stored
  // component with no clamping or gamma, and assigning gamma_r, gamma_g or gamma_b writes the
  // static alone, without the re-making of Color.gray that setGammaValue does.
  py::class_<Color> color(m, "Color", "Colours: red, green, blue and alpha from 0 to 1, gamma-corrected once, when set.");
  color.def(py::init<>(), "Transparent black: (0, 0, 0, 0).")
      .def(py::init<double>(), py::arg("v"), "Opaque grey v.")
      .def(py::init<double, double, double>(), py::arg("r"), py::arg("g"), py::arg("b"), "Opaque colour.")
      .def(py::init<double, double, double, double>(), py::arg("r"), py::arg("g"), py::arg("b"), py::arg("a"),
           "Colour with alpha.")
      .def(py::init(&colorFromTuple), py::arg("rgba"), "From a tuple (r, g, b) or (r, g, b, a).")
      .def_readwrite("r", &Color::r, "Stored red, already clamped and gamma-corrected.")
      .def_readwrite("g", &Color::g, "Stored green.")
      .def_readwrite("b", &Color::b, "Stored blue.")
      .def_readwrite("a", &Color::a, "Stored alpha.")
      .def("set", [](Color& c, double r, double g, double b, double a) -> Color& { return c.set(r, g, b, a); },
           py::return_value_policy::reference_internal, py::arg("r"), py::arg("g"),
           py::arg("b"), py::arg("a") = 1.0, "Clamps all four to [0, 1] and applies the gamma exponents.")
      .def("dup", &Color::dup, "A copy of this colour.")
      .def(py::self == py::self)
      .def(py::self != py::self)
      .def(py::self + py::self)
      .def(py::self - py::self)
      .def("__iter__", [](const Color& c) { return py::iter(py::make_tuple(c.r, c.g, c.b, c.a)); })
      .def("__repr__", [](const Color& c) {
        // Prints the stored components, as iteration also yields them, so with a gamma in force
        // they can differ from the numbers the colour was made from. Feeding them back through a
        // constructor would correct them a second time; dup() is the way to copy a colour.
        std::ostringstream out;
        out << "Color(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
        return out.str();
      })
      .def_static("setGammaValue", &Color::setGammaValue, py::arg("gr"), py::arg("gg"), py::arg("gb"),
                  "Sets the display gamma of each channel; re-makes Color.gray with the new correction.")
      .def_property_static("gamma_r", [](py::object) { return Color::gamma_r; }, [](py::object, double v) { Color::gamma_r = v; })
      .def_property_static("gamma_g", [](py::object) { return Color::gamma_g; }, [](py::object, double v) { Color::gamma_g = v; })
      .def_property_static("gamma_b", [](py::object) { return Color::gamma_b; }, [](py::object, double v) { Color::gamma_b = v; });
  // The named colours are read when asked for: Color.gray changes with the gamma.
  for (auto named : std::initializer_list<std::pair<const char*, Color*>>{
           {"white", &Color::white}, {"black", &Color::black}, {"gray", &Color::gray}, {"red", &Color::red},
           {"green", &Color::green}, {"blue", &Color::blue}, {"cyan", &Color::cyan},
           {"magenta", &Color::magenta}, {"yellow", &Color::yellow}}) {
    // The pointer is copied out of the loop's pair because the getter outlives the loop and its
    // list. It points at a static member of Color, which lasts as long as the program.
    Color* c = named.second;
    // The getter returns by value, so Python gets a fresh copy at each read: changing Color.red.r
    // alters that copy and leaves the shared constant as it was.
    color.def_property_readonly_static(named.first, [c](py::object) { return *c; });
  }
  // Lets a tuple stand wherever a bound function takes a Color. pybind11 tries the conversion by
  // calling Color with the tuple and drops an error raised there, so a tuple of the wrong length
  // shows up as a TypeError from the function being called, while Color((1, 2)) called directly
  // raises the ValueError of colorFromTuple.
  py::implicitly_convertible<py::tuple, Color>();
  py::implicitly_convertible<double, Color>();
  // Registered beside double so that a plain 1 works as well as 1.0. Both end in the one-value
  // constructor, so passing 1 for a colour means opaque grey 1.
  py::implicitly_convertible<int, Color>();

  // Iteration yields x and then y, so x, y = p unpacks a point. Equality compares the doubles
  // exactly, with no tolerance for rounding. Because __eq__ is defined without __hash__, pybind11
  // marks the class unhashable, and a Point cannot be a dictionary key or a set member.
  py::class_<Point>(m, "Point", "A position in canvas pixels: x to the right, y downwards.")
      .def(py::init<>(), "(0, 0).")
      .def(py::init<double, double>(), py::arg("x"), py::arg("y"), "(x, y).")
      .def(py::init([](const py::tuple& t) {
             if (t.size() != 2) throw py::value_error("a point is (x, y)");
             return Point(t[0].cast<double>(), t[1].cast<double>());
           }),
           py::arg("xy"))
      .def_readwrite("x", &Point::x)
      .def_readwrite("y", &Point::y)
      .def("set", &Point::set, py::arg("x"), py::arg("y"), "Sets both coordinates.")
      .def("setX", &Point::setX, py::arg("x"))
      .def("setY", &Point::setY, py::arg("y"))
      .def("getX", &Point::getX)
      .def("getY", &Point::getY)
      .def("shift", &Point::shift, py::arg("dx"), py::arg("dy"), "Moves by (dx, dy).")
      .def("centering", py::overload_cast<>(&Point::centering), "Becomes the centre of the default canvas.")
      .def("centering", py::overload_cast<double, double>(&Point::centering), py::arg("x"), py::arg("y"))
      .def("dup", &Point::dup)
      .def("__iter__", [](const Point& p) { return py::iter(py::make_tuple(p.x, p.y)); })
      .def("__eq__", [](const Point& a, const Point& b) { return a.x == b.x && a.y == b.y; })
      .def("__repr__", [](const Point& p) {
        std::ostringstream out;
        out << "Point(" << p.x << ", " << p.y << ")";
        return out.str();
      });
  // With this, rectangle.set((0, 0), (9, 9)) works: the overload with two doubles refuses the
  // tuples, and the one with two points takes them after conversion. Tuples are converted for
  // centering(p) in the same way.
  py::implicitly_convertible<py::tuple, Point>();

  // Edges are inclusive, so sizes and edges differ by one: set(100, 50) documents corners (0, 0)
  // and (99, 49), and getWidth() then counts |99 - 0| + 1 = 100. The overloads of set are told
  // apart first by the number of arguments and then by whether the two are numbers or points.
  // Where a method returns a reference, reference_internal keeps the rectangle alive for as long
  // as Python holds the result, which is what makes chained calls possible.
  py::class_<Rectangle>(m, "Rectangle",
                        "Pixel-inclusive rectangles with a colour: the right and bottom edges are the last column "
                        "and row that belong to the rectangle.")
      .def(py::init<>(), "Zero edges, transparent black.")
      .def(py::init<double, double, double, double>(), py::arg("left"), py::arg("top"), py::arg("right"),
           py::arg("bottom"), "From its edges; raises \"SIZE ERROR\" unless right > left and bottom > top.")
      .def(py::init<double, double>(), py::arg("width"), py::arg("height"),
           "From its size, at the origin; raises \"SIZE ERROR\" unless both are positive.")
      .def_readwrite("left", &Rectangle::left)
      .def_readwrite("top", &Rectangle::top)
      .def_readwrite("right", &Rectangle::right)
      .def_readwrite("bottom", &Rectangle::bottom)
      .def_readwrite("color", &Rectangle::color, "The colour the rectangle carries.")
      .def("set", py::overload_cast<double, double, double, double>(&Rectangle::set), py::arg("left"),
           py::arg("top"), py::arg("right"), py::arg("bottom"), py::return_value_policy::reference_internal,
           "Edges in any order; they are sorted.")
      .def("set", py::overload_cast<double, double>(&Rectangle::set), py::arg("width"), py::arg("height"),
           py::return_value_policy::reference_internal, "Size at the origin: (0, 0) to (width - 1, height - 1).")
      .def("set", py::overload_cast<const Point&, const Point&>(&Rectangle::set), py::arg("p"), py::arg("q"),
           py::return_value_policy::reference_internal, "Two opposite corners.")
      .def("getLeft", &Rectangle::getLeft)
      .def("getTop", &Rectangle::getTop)
      .def("getRight", &Rectangle::getRight)
      .def("getBottom", &Rectangle::getBottom)
      .def("getWidth", &Rectangle::getWidth, "|right - left| + 1.")
      .def("getHeight", &Rectangle::getHeight, "|bottom - top| + 1.")
      .def("getHcenter", &Rectangle::getHcenter)
      .def("getVcenter", &Rectangle::getVcenter)
      .def("getCenter", &Rectangle::getCenter)
      .def("shift", &Rectangle::shift, py::arg("dx"), py::arg("dy"), py::return_value_policy::reference_internal,
           "Moves by (dx, dy).")
      .def("centering", py::overload_cast<double, double>(&Rectangle::centering), py::arg("x"), py::arg("y"),
           py::return_value_policy::reference_internal, "Moves, keeping the size, so that the centre is (x, y).")
      .def("centering", py::overload_cast<Point>(&Rectangle::centering), py::arg("p"),
           py::return_value_policy::reference_internal)
      .def("centering", py::overload_cast<>(&Rectangle::centering), py::return_value_policy::reference_internal,
           "Centres on the default canvas.")
      .def("resize", &Rectangle::resize, py::arg("width"), py::arg("height"),
           py::return_value_policy::reference_internal, "Keeps the centre and takes a new size.")
      .def("crip", &Rectangle::crip, py::arg("s"), py::return_value_policy::reference_internal, "Clips to s in place.")
      .def("setColor", &Rectangle::setColor, py::arg("c"), py::return_value_policy::reference_internal)
      .def("draw", py::overload_cast<>(&Rectangle::draw), "Fills this rectangle on the default canvas in its own colour.")
      .def("draw", py::overload_cast<Color>(&Rectangle::draw), py::arg("c"))
      .def("dup", &Rectangle::dup)
      .def("__repr__", [](const Rectangle& r) {
        // The four edges are shown in the order the four-argument constructor takes them. The
        // carried colour is left out, so two rectangles that print alike can still draw
        // differently.
        std::ostringstream out;
        out << "Rectangle(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
        return out.str();
      });

  py::class_<Range>(m, "Range",
                    "A numeric interval: Range(2, 60) is [2, 60]; lowerOpen / upperOpen make an end open; None "
                    "leaves a side unbounded.")
      .def(py::init([](const py::object& lower, const py::object& upper, bool lowerOpen, bool upperOpen) {
             Range r;
             // The two ends are built independently, and the last argument decides what None means
             // on that side. Range(None, 60, upperOpen=True) gets a closed lower end of kind MIN
             // and an open upper end of kind VALUE with 60. Swapping MIN and MAX here would turn
             // each unbounded side into the opposite one.
             r.lower = endOf(lower, lowerOpen, Range::MIN);
             r.upper = endOf(upper, upperOpen, Range::MAX);
             return r;
           }),
           py::arg("lower") = py::none(), py::arg("upper") = py::none(), py::arg("lowerOpen") = false,
           py::arg("upperOpen") = false)
      .def_property_readonly("lower", [](const Range& r) { return limitOf(r.lower); }, "The lower limit, None when unbounded.")
      .def_property_readonly("upper", [](const Range& r) { return limitOf(r.upper); }, "The upper limit, None when unbounded.")
      .def_property_readonly("lowerOpen", [](const Range& r) { return r.lower.closure == Range::OPEN; })
      .def_property_readonly("upperOpen", [](const Range& r) { return r.upper.closure == Range::OPEN; })
      .def("includes", &Range::includes, py::arg("v"), "Whether v lies inside the range.")
      .def("intFloor", py::overload_cast<>(&Range::int_floor, py::const_), "The smallest whole number the lower bound allows.")
      .def("intFloor", py::overload_cast<int>(&Range::int_floor, py::const_), py::arg("limit"))
      .def("intCeil", py::overload_cast<>(&Range::int_ceil, py::const_), "The largest whole number the upper bound allows.")
      .def("intCeil", py::overload_cast<int>(&Range::int_ceil, py::const_), py::arg("limit"))
      .def("__contains__", &Range::includes)
      .def("__repr__", &rangeText);

  // The one-argument constructor and __float__ both work in degrees, so float(a) is a number that
  // can be passed back to Angle. Radians have to come in through fromRadian, where the radian tag
  // selects the other C++ constructor, and go out through atRadian.
  py::class_<Angle>(m, "Angle", "An angle, stored in tenths of a degree.")
      .def(py::init<>())
      .def(py::init<double>(), py::arg("degrees"), "d degrees.")
      .def_static("fromRadian", [](double r) { return Angle(r, radian); }, py::arg("r"), "r radians.")
      .def("atDegree", &Angle::at_degree)
      .def("atRadian", &Angle::at_radian)
      .def("clip", &Angle::clip, "Degrees reduced to less than one turn, keeping the sign.")
      .def("sin", &Angle::sin)
      .def("cos", &Angle::cos)
      .def("tan", &Angle::tan)
      .def("__float__", &Angle::at_degree)
      .def(py::self + py::self)
      .def(py::self - py::self);
  // A bare number given where an Angle is expected is read as degrees, since the conversion uses
  // the one-argument constructor. Passing math.pi therefore means about 3.14 degrees, not half a
  // turn.
  py::implicitly_convertible<double, Angle>();
  py::implicitly_convertible<int, Angle>();
  // Unlike Angle, Length gets no implicit conversion here, so Python code writes Length(20) where
  // a Length is taken.
  py::class_<Length>(m, "Length", "A length in pixels.")
      .def(py::init<double>(), py::arg("pixels"))
      .def("__float__", [](const Length& l) { return double(l); });

  // The hash comes from ticks alone, and ticks can change through assignment or update(). A Clock
  // used as a dictionary key or set member must be left unchanged meanwhile, or it will no longer
  // be found. On Linux, where a tick is a nanosecond, 1999999 ticks are 1 by atMsec and 1.999999
  // by toMilliseconds.
  py::class_<Clock>(m, "Clock",
                    "Time stamps from the platform's monotonic high-resolution counter, in its own ticks "
                    "(nanoseconds on Linux).")
      .def(py::init<>(), "A stamp of the present time.")
      .def(py::init<unsigned long long>(), py::arg("ticks"), "A stamp holding t ticks.")
      .def_readwrite("ticks", &Clock::ticks)
      .def("update", &Clock::update, py::return_value_policy::reference_internal, "Takes the present time.")
      .def("atMsec", &Clock::at_msec, "The count in whole milliseconds, truncated toward zero.")
      .def("toMilliseconds", &Clock::toMilliseconds, "The count in milliseconds with its fraction.")
      .def(py::self == py::self)
      .def(py::self != py::self)
      .def(py::self < py::self)
      .def(py::self > py::self)
      .def(py::self <= py::self)
      .def(py::self >= py::self)
      .def(py::self + py::self)
      .def(py::self - py::self)
      .def("__hash__", [](const Clock& c) { return std::hash<uint64_t>()(c.ticks); })
      .def("__repr__", [](const Clock& c) { return "Clock(" + std::to_string(c.ticks) + ")"; })
      .def_static("prepareTimeBase", &Clock::prepareTimeBase);
  m.def("gettimeMs", &Gettime_ms, "The present time in whole milliseconds.");

  // The namespace is spelled out because some C libraries declare a global random() as well, and
  // with the using directive the bare name would then be ambiguous.
  m.def("random", py::overload_cast<>(&Oculomata::random), "[0, 1) from the framework's MT19937.");
  // Whole-number arguments are accepted but converted to double, as no overload takes a pair of
  // ints.
  m.def("random", py::overload_cast<double, double>(&Oculomata::random), py::arg("min"), py::arg("max"),
        "[min, max); raises when max < min.");
  // The type of the argument chooses between this overload and the next: random(5) matches int and
  // draws from 0 to 4, while random(5.0) is refused by the int overload, since pybind11 does not
  // turn a float into an int, and draws from [0, 5).
  m.def("random", py::overload_cast<int>(&Oculomata::random), py::arg("n"), "0 to n - 1 for n > 0.");
  m.def("random", py::overload_cast<double>(&Oculomata::random), py::arg("x"), "[0, x) for x > 0.");
  // The seed must fit an unsigned long; a negative number matches no overload and raises
  // TypeError. A run that has to be repeatable needs this form, because the one without an
  // argument takes its seed from the time.
  m.def("randomize", py::overload_cast<unsigned long>(&randomize), py::arg("seed"), "Seeds both generators with seed.");
  m.def("randomize", py::overload_cast<>(&randomize), "Seeds both generators with the current time.");
}

}  // namespace OculomataPython
