// Luminance: calibrations (measured, fitted, inverse tables; JSON files), the canvas's
// calibrated colours and output modes, and the display's hardware gamma table.
#include <optional>

#include "bindings.h"
#include "luminance/calibration.h"

namespace OculomataPython {

using namespace Oculomata;

// Registers Calibration with its nested types first, then adds the output, calibration and gamma
// table calls to the Canvas class that bindCanvas has already put in the module. It must therefore
// run after bindCanvas, otherwise the lookup of Canvas raises and the import fails.
void bindLuminance(py::module_& m) {
  // Kept in a variable because the two enums and Model are registered inside this class, and its
  // own members are added only after them. pybind11 writes a signature when a member is defined,
  // so a type registered later would show under its C++ name.
  py::class_<Calibration> calibration(
      m, "Calibration",
      "A display's luminance calibration: how much light each channel gives at each output level (0 to 1), and "
      "the level that gives a wanted luminance. luminance() and inverse() are exact inverses inside a channel's "
      "range. Files are JSON.");
  // export_values also puts the names on Calibration itself, so Calibration.RED and
  // Calibration.Channel.RED are the same value. Names exported by the enums of one class must
  // differ, since a later one would replace an earlier one.
  py::enum_<Calibration::Channel>(calibration, "Channel")
      .value("RED", Calibration::RED)
      .value("GREEN", Calibration::GREEN)
      .value("BLUE", Calibration::BLUE)
      .export_values();
  // MODEL, the nested class Model and the static method model differ only in case:
  // Calibration.MODEL is a kind, Calibration.Model holds parameters, and Calibration.model()
  // builds a calibration.
  py::enum_<Calibration::Kind>(calibration, "Kind")
      .value("MEASURED", Calibration::MEASURED)
      .value("MODEL", Calibration::MODEL)
      .value("INVERSE_TABLE", Calibration::INVERSE_TABLE)
      .export_values();
  // With the defaults a = 0, k = 1 and gamma = 1 the formula reduces to L = v. With a = 0.5, k =
  // 10 and gamma = 2, level 0.5 gives 0.5 + (10 x 0.5)^2 = 25.5. The three fields can be written
  // from Python one by one, and no range is checked here.
  py::class_<Calibration::Model>(calibration, "Model", "L = a + (k v)^gamma for v in [0, 1]; a is the black level.")
      .def(py::init([](double a, double k, double gamma) { return Calibration::Model{a, k, gamma}; }),
           py::arg("a") = 0.0, py::arg("k") = 1.0, py::arg("gamma") = 1.0)
      .def_readwrite("a", &Calibration::Model::a)
      .def_readwrite("k", &Calibration::Model::k)
      .def_readwrite("gamma", &Calibration::Model::gamma)
      .def("__repr__", [](const Calibration::Model& md) {
        // std::to_string prints six decimals, so the text is for reading and not for storing: a
        // black level of 0.0000001 shows as 0.000000.
        return "Calibration.Model(a=" + std::to_string(md.a) + ", k=" + std::to_string(md.k) +
               ", gamma=" + std::to_string(md.gamma) + ")";
      });
  // Continues the class begun above, now that Channel, Kind and Model are known to pybind11. The
  // static methods are the ways to build a calibration from data, while the plain constructor
  // gives the identity.
  calibration.def(py::init<>(), "An identity calibration: every channel L = v, Rec. 709 weights.")
      .def_static("measured", &Calibration::measured, py::arg("levels"), py::arg("luminances"),
                  "From measurements: levels (strictly increasing, first 0, last 1) and each channel's luminances "
                  "at them (three lists). Raises \"CALIBRATION ERROR\" otherwise.")
      .def_static("model", &Calibration::model, py::arg("models"), "From a Model per channel (three).")
      .def_static("inverseTable", &Calibration::inverseTable, py::arg("tables"), py::arg("black"), py::arg("white"),
                  "From inverse tables (each at least 2 entries, increasing from 0 to 1) and each channel's black "
                  "and white luminance.")
      .def_static("fit", &Calibration::fit, py::arg("levels"), py::arg("luminances"),
                  "Fits the Model to a channel's readings (least squares over a, k and gamma).")
      .def("kind", &Calibration::kind, py::arg("channel"))
      .def("modelOf", &Calibration::modelOf, py::arg("channel"))
      .def("luminance", &Calibration::luminance, py::arg("level"), py::arg("channel"),
           "The luminance at level (clamped to [0, 1]) of the channel.")
      .def("inverse", &Calibration::inverse, py::arg("luminance"), py::arg("channel"),
           "The level giving luminance on the channel; clamped to [0, 1] outside its range.")
      .def("fraction", &Calibration::fraction, py::arg("f"), py::arg("channel"),
           "The level giving fraction f of the channel's range above its black.")
      .def("breakpoints", &Calibration::breakpoints, py::arg("channel"))
      .def("channelBlack", &Calibration::channelBlack, py::arg("channel"))
      .def("channelWhite", &Calibration::channelWhite, py::arg("channel"))
      .def("blackLuminance", &Calibration::blackLuminance)
      .def("whiteLuminance", &Calibration::whiteLuminance)
      .def("weights", &Calibration::weights)
      .def("setWeights", &Calibration::setWeights, py::arg("weights"))
      .def_readwrite("display", &Calibration::display)
      .def_readwrite("date", &Calibration::date)
      .def_readwrite("meter", &Calibration::meter)
      .def("save", &Calibration::save, py::arg("path"), "Writes the calibration as JSON (the whole file or nothing).")
      .def_static("load", &Calibration::load, py::arg("path"))
      .def_static("parse", &Calibration::parse, py::arg("json"), py::arg("where") = "calibration")
      .def("toJson", &Calibration::toJson);

  // Fetches the existing Python class and wraps it in a typed handle, so that the calls below
  // extend it instead of registering Canvas twice, which pybind11 refuses. reinterpret_borrow does
  // not check the type, so the attribute has to be the class bound for this same C++ Canvas.
  auto canvas = py::reinterpret_borrow<py::class_<Canvas>>(m.attr("Canvas"));
  // Registered before setOutput and output, whose signatures name it. The exported names make
  // Canvas.TEN_BIT a short form of Canvas.OutputMode.TEN_BIT.
  py::enum_<Canvas::OutputMode>(canvas, "OutputMode", "How frames reach the display.")
      .value("EIGHT_BIT", Canvas::EIGHT_BIT)
      .value("TEN_BIT", Canvas::TEN_BIT)
      .value("PSEUDO_GRAY", Canvas::PSEUDO_GRAY)
      .value("MONO_PLUS_PLUS", Canvas::MONO_PLUS_PLUS)
      .value("COLOR_PLUS_PLUS", Canvas::COLOR_PLUS_PLUS)
      .export_values();
  // These definitions go onto the class object already in the module, so canvases made from Python
  // have them like the members bound in bindCanvas.
  canvas
      .def("setOutput", &Canvas::setOutput, py::arg("mode"),
           "Sets the output mode (on a closed canvas for its next opening). Raises \"API Error\" where the display "
           "cannot do it; the mode is then EIGHT_BIT.")
      .def("output", &Canvas::output)
      .def("setCalibration", &Canvas::setCalibration, py::arg("calibration"),
           "From now on drawing colours are fractions of each channel's luminance range, linearised through the "
           "calibration (a copy) at the flip.")
      .def("clearCalibration", &Canvas::clearCalibration, "Back to output levels as given.")
      .def(
          "calibration",
          [](const Canvas& c) -> std::optional<Calibration> {
            // The canvas hands out a pointer, null when no calibration is set. Copying what it
            // points to gives Python an object that stays valid after clearCalibration() or
            // another setCalibration(). Changing that copy does not alter the canvas until it is
            // passed to setCalibration() again.
            if (const Calibration* k = c.calibration()) return *k;
            return std::nullopt;
          },
          "A copy of the calibration in use, or None.")
      .def("pseudoGrayLevels", &Canvas::pseudoGrayLevels, "The levels the PSEUDO_GRAY output chooses from.")
      .def("gammaTableSize", &Canvas::gammaTableSize,
           "Entries per channel of the display's hardware gamma table; 0 where there is none.")
      .def("loadGammaTable", &Canvas::loadGammaTable, py::arg("r"), py::arg("g"), py::arg("b"),
           "Loads a gamma table (per channel the output, 0 to 1, for each input level), resampled to the "
           "display's size. The table found at the opening is put back when the canvas closes.")
      .def("identityGammaTable", &Canvas::identityGammaTable)
      .def(
          "readGammaTable",
          [](const Canvas& c) {
            // readGammaTable fills three output parameters, which Python has no equivalent for, so
            // local vectors receive them. They start empty.
            std::vector<double> r, g, b;
            c.readGammaTable(r, g, b);
            // Each vector is converted to a new Python list. Editing a list does not reach the
            // display; the changed values have to go through loadGammaTable().
            return py::make_tuple(r, g, b);
          },
          "The table in force as (r, g, b) lists; empty lists where there is none.");
}

}  // namespace OculomataPython
