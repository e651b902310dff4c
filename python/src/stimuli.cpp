// Stimuli: DotField (random-dot kinematograms) and Grating (gratings and Gabor patches).
// Settings are keyword arguments with the C++ defaults; the setters return the object, so
// that they chain as in C++.
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// Binds a chaining setter: it checks as the C++ one does and returns the same Python object.
template <class Class, class Value>
void setter(py::class_<Class>& c, const char* name, Class& (Class::*f)(Value), const char* arg) {
  // The reference returned is the object the method was called on. pybind11 finds that address
  // among its live instances and hands back the existing Python object. Class is deduced from both
  // c and f and must agree, so a setter inherited from a base class, whose member pointer names
  // the base, would not compile here.
  c.def(name, f, py::arg(arg), py::return_value_policy::reference_internal);
}

// Copies the positions into an array that owns its memory, so an array kept by the caller does not
// change at a later step(). A field without dots would give shape (0, 2).
py::array_t<double> positionsOf(const DotField& f) {
  const std::vector<Point>& p = f.positions();
  // The cast is required: size_t to ssize_t inside braces is a narrowing conversion, which the
  // language rejects.
  py::array_t<double> out({static_cast<py::ssize_t>(p.size()), py::ssize_t(2)});
  // The accessor checks the number of dimensions once, then indexes without bounds checks. The
  // loop stays inside because its limit is the first extent and only columns 0 and 1 are written.
  auto a = out.mutable_unchecked<2>();
  for (size_t i = 0; i < p.size(); ++i) {
    a(i, 0) = p[i].x;
    a(i, 1) = p[i].y;
  }
  return out;
}

// Copies element by element because std::vector<bool> packs its values into bits and has no bool
// buffer that NumPy could share or memcpy could read.
py::array_t<bool> signalOf(const DotField& f) {
  const std::vector<bool>& s = f.signalDots();
  py::array_t<bool> out(static_cast<py::ssize_t>(s.size()));
  auto a = out.mutable_unchecked<1>();
  for (size_t i = 0; i < s.size(); ++i) a(i) = s[i];
  return out;
}

}  // namespace

// The enums are registered before the constructors that use them as defaults. The conversions for
// DotShape, Color and Point must also exist before this function runs, since every py::arg default
// becomes a Python object at definition time.
void bindStimuli(py::module_& m) {
  using DF = DotField;
  py::class_<DF> field(m, "DotField",
                       "A random-dot kinematogram: dots in a circular or square aperture, a share of which (the "
                       "coherence) moves together in one direction each step while the others are noise. Built "
                       "from keyword arguments with the C++ Settings' defaults; reproducible from its seed; "
                       "drawn with one batched Canvas.dots call. Main thread only.");
  py::enum_<DF::Aperture>(field, "Aperture", "The aperture: a circle of diameter fieldSize, or a square of side fieldSize.")
      .value("CIRCLE", DF::CIRCLE)
      .value("SQUARE", DF::SQUARE)
      .export_values();
  py::enum_<DF::Signal>(field, "Signal", "The same signal dots every step, or new ones each step.")
      .value("SAME", DF::SAME)
      .value("DIFFERENT", DF::DIFFERENT)
      .export_values();
  // export_values() also puts the names on DotField itself, so DotField.WALK and
  // DotField.Noise.WALK are the same value. The three enums share that scope: an enumerator added
  // under a name already used in another would replace it there.
  py::enum_<DF::Noise>(field, "Noise",
                       "How noise dots move: in a direction kept from birth, to a new random position, or in a new "
                       "random direction each step.")
      .value("DIRECTION", DF::DIRECTION)
      .value("POSITION", DF::POSITION)
      .value("WALK", DF::WALK)
      .export_values();

  // Serves only as the source of the keyword defaults, so they follow the C++ Settings without
  // being repeated here. The values are converted during registration, so d need not outlive this
  // function.
  const DF::Settings d;
  field
      .def(py::init([](int count, double diameter, DotShape shape, const Color& color, const Point& centre,
                       double fieldSize, DF::Aperture aperture, double direction, double speed, double coherence,
                       DF::Signal signal, DF::Noise noise, int lifetime, uint32_t seed) {
             // Assigning by field name frees the parameters from the order of Settings. The
             // py::arg list is matched to the lambda by position, though: direction, speed and
             // coherence are neighbouring doubles, and swapping two of them in one list alone
             // would compile and mix up the values.
             DF::Settings s;
             s.count = count;
             s.diameter = diameter;
             s.shape = shape;
             s.color = color;
             s.centre = centre;
             s.fieldSize = fieldSize;
             s.aperture = aperture;
             s.direction = direction;
             s.speed = speed;
             s.coherence = coherence;
             s.signal = signal;
             s.noise = noise;
             s.lifetime = lifetime;
             // As a uint32_t the seed accepts 0 to 4294967295; pybind11 refuses a negative or
             // larger number with a TypeError before this body runs.
             s.seed = seed;
             // The unique_ptr matches pybind11's default holder, so ownership passes straight to
             // the new Python object.
             return std::make_unique<DF>(s);
           }),
           py::kw_only(), py::arg("count") = d.count, py::arg("diameter") = d.diameter, py::arg("shape") = d.shape,
           py::arg("color") = d.color, py::arg("centre") = d.centre, py::arg("fieldSize") = d.fieldSize,
           py::arg("aperture") = d.aperture, py::arg("direction") = d.direction, py::arg("speed") = d.speed,
           py::arg("coherence") = d.coherence, py::arg("signal") = d.signal, py::arg("noise") = d.noise,
           py::arg("lifetime") = d.lifetime, py::arg("seed") = d.seed,
           "count dots at random positions in the aperture. centre (0, 0) is the canvas's centre; direction in "
           "degrees (0 rightwards, 90 upwards on the screen); speed in pixels per step; lifetime in frames, -1 for "
           "ever; seed 0 draws one from the framework's generator (seed() tells it). Raises \"ARGUMENT ERROR\" for "
           "bad settings.")
      .def("step", &DF::step, "Moves every dot by one frame.")
      .def("draw", py::overload_cast<Canvas&>(&DF::draw, py::const_), py::arg("canvas"),
           "Draws the dots at the aperture's centre on canvas, in one batched Canvas.dots call.")
      .def("draw", py::overload_cast<>(&DF::draw, py::const_), "The same on the default canvas; nothing without one.")
      .def("positions", &positionsOf,
           "Each dot's centre relative to the aperture's centre in pixels (y downwards), as a new N x 2 array.")
      .def("signalDots", &signalOf, "Which dots moved as signal at the last step, as a new bool array of N.")
      .def("seed", &DF::seed, "The seed the field's generator started from (the drawn one when 0 was given).")
      .def_property_readonly("count", [](const DF& f) { return f.settings().count; })
      .def_property_readonly("diameter", [](const DF& f) { return f.settings().diameter; })
      .def_property_readonly("shape", [](const DF& f) { return f.settings().shape; })
      .def_property_readonly("color", [](const DF& f) { return f.settings().color; })
      .def_property_readonly("centre", [](const DF& f) { return f.settings().centre; })
      .def_property_readonly("fieldSize", [](const DF& f) { return f.settings().fieldSize; })
      .def_property_readonly("aperture", [](const DF& f) { return f.settings().aperture; })
      .def_property_readonly("direction", [](const DF& f) { return f.settings().direction; })
      .def_property_readonly("speed", [](const DF& f) { return f.settings().speed; })
      .def_property_readonly("coherence", [](const DF& f) { return f.settings().coherence; })
      .def_property_readonly("signal", [](const DF& f) { return f.settings().signal; })
      .def_property_readonly("noise", [](const DF& f) { return f.settings().noise; })
      .def_property_readonly("lifetime", [](const DF& f) { return f.settings().lifetime; });
  // Changes go through these methods because the properties above are read-only: f.count = 5
  // raises AttributeError, while f.setCount(5).setSpeed(2) works and chains.
  setter(field, "setCount", &DF::setCount, "count");
  setter(field, "setDiameter", &DF::setDiameter, "diameter");
  setter(field, "setShape", &DF::setShape, "shape");
  setter(field, "setColor", &DF::setColor, "color");
  // The centre property returns a copy, as its lambda returns by value. Altering the Point read
  // from it leaves the field where it is; only this setter moves it.
  setter(field, "setCentre", &DF::setCentre, "centre");
  setter(field, "setFieldSize", &DF::setFieldSize, "fieldSize");
  setter(field, "setAperture", &DF::setAperture, "aperture");
  // The keyword here is degrees, while the constructor's is direction: setDirection(degrees=90)
  // against DotField(direction=90).
  setter(field, "setDirection", &DF::setDirection, "degrees");
  // The unit is pixels per step() call, not per second: a speed of 2 stepped 60 times a second
  // covers 120 pixels a second.
  setter(field, "setSpeed", &DF::setSpeed, "speed");
  setter(field, "setCoherence", &DF::setCoherence, "coherence");
  setter(field, "setSignal", &DF::setSignal, "signal");
  setter(field, "setNoise", &DF::setNoise, "noise");
  setter(field, "setLifetime", &DF::setLifetime, "lifetime");
  // The seed is read back through the seed() method and has no property beside the others, because
  // after a seed of 0 the useful value is the one drawn, not the setting.
  setter(field, "setSeed", &DF::setSeed, "seed");

  // Grating is a scope of its own, so its exported CIRCLE and SQUARE do not collide with
  // DotField's, and its SQUARE is a waveform rather than an aperture.
  py::class_<Grating> grating(m, "Grating",
                              "A grating or Gabor patch computed per pixel: a sine or square-wave carrier of frequency "
                              "(cycles per pixel), orientation (degrees, counter-clockwise), phase (cycles) and "
                              "contrast around mean, under no window, a circle, a Gaussian or a raised cosine. Each "
                              "channel is mean.c (1 + contrast s), blended with the window's alpha. Every parameter "
                              "may change between frames at no cost. Main thread only.");
  py::enum_<Grating::Mask>(grating, "Mask", "The window over the carrier.")
      .value("NONE", Grating::NONE)
      .value("CIRCLE", Grating::CIRCLE)
      .value("GAUSS", Grating::GAUSS)
      .value("RAISED_COSINE", Grating::RAISED_COSINE)
      .export_values();
  py::enum_<Grating::Profile>(grating, "Profile", "The carrier's waveform.")
      .value("SINE", Grating::SINE)
      .value("SQUARE", Grating::SQUARE)
      .export_values();

  // Plays the part that d plays for DotField: a default Settings read for the keyword defaults
  // during registration.
  const Grating::Settings g;
  grating
      .def(py::init([](double size, double frequency, double orientation, double phase, double contrast,
                       const Color& mean, Grating::Mask mask, double sigma, Grating::Profile profile) {
             // The first five parameters are all doubles, so their order must match the py::arg
             // list exactly; the compiler cannot notice a swap of, say, phase and contrast.
             Grating::Settings s;
             s.size = size;
             s.frequency = frequency;
             s.orientation = orientation;
             s.phase = phase;
             s.contrast = contrast;
             s.mean = mean;
             s.mask = mask;
             s.sigma = sigma;
             s.profile = profile;
             return std::make_unique<Grating>(s);
           }),
           py::kw_only(), py::arg("size") = g.size, py::arg("frequency") = g.frequency,
           py::arg("orientation") = g.orientation, py::arg("phase") = g.phase, py::arg("contrast") = g.contrast,
           py::arg("mean") = g.mean, py::arg("mask") = g.mask, py::arg("sigma") = g.sigma,
           py::arg("profile") = g.profile,
           "size x size pixels; sigma is the Gaussian's SD (GAUSS) or the ramp's width (RAISED_COSINE). Raises "
           "\"ARGUMENT ERROR\" for bad settings.")
      .def("draw", py::overload_cast<Canvas&, Point>(&Grating::draw, py::const_), py::arg("canvas"),
           py::arg("centre"), "Draws the patch centred on centre on canvas.")
      .def("draw", py::overload_cast<Point>(&Grating::draw, py::const_), py::arg("centre"),
           "Draws it on the default canvas; nothing without one.")
      .def_property_readonly("size", [](const Grating& x) { return x.settings().size; })
      .def_property_readonly("frequency", [](const Grating& x) { return x.settings().frequency; })
      .def_property_readonly("orientation", [](const Grating& x) { return x.settings().orientation; })
      .def_property_readonly("phase", [](const Grating& x) { return x.settings().phase; })
      .def_property_readonly("contrast", [](const Grating& x) { return x.settings().contrast; })
      .def_property_readonly("mean", [](const Grating& x) { return x.settings().mean; })
      .def_property_readonly("mask", [](const Grating& x) { return x.settings().mask; })
      .def_property_readonly("sigma", [](const Grating& x) { return x.settings().sigma; })
      .def_property_readonly("profile", [](const Grating& x) { return x.settings().profile; });
  setter(grating, "setSize", &Grating::setSize, "pixels");
  // A frequency of 0.05 cycles per pixel is a period of 20 pixels, so a patch of size 200 shows 10
  // cycles.
  setter(grating, "setFrequency", &Grating::setFrequency, "cyclesPerPixel");
  setter(grating, "setOrientation", &Grating::setOrientation, "degrees");
  // Phase is counted in cycles, unlike orientation: a quarter-cycle shift is 0.25, not 90. Adding
  // 0.1 per frame drifts the carrier one full cycle in ten frames.
  setter(grating, "setPhase", &Grating::setPhase, "cycles");
  // The contrast scales around the mean: with s running from -1 to 1, a mean channel of 100 at
  // contrast 0.5 runs from 50 to 150.
  setter(grating, "setContrast", &Grating::setContrast, "contrast");
  setter(grating, "setMean", &Grating::setMean, "mean");
  setter(grating, "setMask", &Grating::setMask, "mask");
  setter(grating, "setSigma", &Grating::setSigma, "pixels");
  setter(grating, "setProfile", &Grating::setProfile, "profile");
}

}  // namespace OculomataPython
