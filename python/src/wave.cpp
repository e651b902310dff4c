// Waves: functions of one variable for building stimulus patterns (Matrix.mesh).
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;
using namespace Oculomata::Waveform;

// Bases are registered before the classes derived from them, since pybind11 fails the import on an
// unknown base: Wave first, SIN before COS and TAN, MONOMIAL before LINEAR. Angle must already be
// known too, for the phase defaults.
void bindWave(py::module_& m) {
  // Has no constructor, so Python can only make the concrete waves below. They inherit this
  // __call__ and are accepted wherever a Wave is expected.
  py::class_<Wave>(m, "Wave", "A function of one variable; w(x) is its value at position x.")
      .def("__call__", [](const Wave& w, double x) { return w(x); }, py::arg("x"));
  py::module_ waves = m.def_submodule("Waveform", "The waves: CONSTANT, ZERO, ONE, SIN, COS, TAN, PULSE, MONOMIAL, LINEAR.");
  py::class_<CONSTANT, Wave>(waves, "CONSTANT", "v everywhere.").def(py::init<double>(), py::arg("v"));
  py::class_<ZERO, Wave>(waves, "ZERO", "0 everywhere.").def(py::init<>());
  py::class_<ONE, Wave>(waves, "ONE", "1 everywhere.").def(py::init<>());
  // With wavelength 40 and phase 0, position 10 is the angle 90 degrees, where the value is the
  // full amplitude.
  py::class_<SIN, Wave>(waves, "SIN",
                        "amplitude * sin(angle + phase); position x is the angle 360 x / wavelength degrees. A "
                        "wavelength that is not positive raises.")
      .def(py::init<>())
      .def(py::init<double, double, Angle>(), py::arg("wavelength"), py::arg("amplitude"), py::arg("phase") = Angle())
      .def("set", &SIN::set, py::arg("wavelength"), py::arg("amplitude"), py::arg("phase") = Angle(),
           py::return_value_policy::reference_internal)
      .def("amplitude", &SIN::amplitude)
      .def("wavelength", &SIN::wavelength)
      .def("phase", &SIN::phase)
      .def("at", [](const SIN& w, const Angle& a) { return w(a); }, py::arg("angle"), "The value at an angle.");
  py::class_<COS, SIN>(waves, "COS", "amplitude * cos(angle + phase); configured with set.")
      .def(py::init<>())
      .def(py::init([](double wl, double amp, Angle ph) {
             // Makes a default COS and then configures it with set, so Python can do both in one
             // call as with SIN.
             auto w = std::make_unique<COS>();
             w->set(wl, amp, ph);
             return w;
           }),
           py::arg("wavelength"), py::arg("amplitude"), py::arg("phase") = Angle());
  py::class_<TAN, SIN>(waves, "TAN", "amplitude * tan(angle + phase); configured with set.")
      .def(py::init<>())
      .def(py::init([](double wl, double amp, Angle ph) {
             auto w = std::make_unique<TAN>();
             w->set(wl, amp, ph);
             return w;
           }),
           py::arg("wavelength"), py::arg("amplitude"), py::arg("phase") = Angle());
  // With wavelength 40, phase 0 and duty 90, the pulse is on for the first 10 units of each cycle
  // and off for the other 30.
  py::class_<PULSE, Wave>(waves, "PULSE", "1 for the first duty degrees of every cycle, 0 for the rest.")
      .def(py::init<double, double, Angle, Angle>(), py::arg("wavelength"), py::arg("amplitude"), py::arg("phase"),
           py::arg("duty"))
      .def("set", &PULSE::set, py::arg("wavelength"), py::arg("amplitude"), py::arg("phase"), py::arg("duty"),
           py::return_value_policy::reference_internal);
  // The exponent is an int, so pybind11 rejects 2.5 with a TypeError instead of truncating it.
  py::class_<MONOMIAL, Wave>(waves, "MONOMIAL", "coefficient * x^exponent.")
      .def(py::init<int, double>(), py::arg("exponent"), py::arg("coefficient"))
      .def("set", &MONOMIAL::set, py::arg("exponent"), py::arg("coefficient"), py::return_value_policy::reference_internal);
  // The one-argument set hides the inherited set(exponent, coefficient) in Python; pybind11 does
  // not merge overloads across classes.
  py::class_<LINEAR, MONOMIAL>(waves, "LINEAR", "slope * x.")
      .def(py::init<double>(), py::arg("slope"))
      .def("set", &LINEAR::set, py::arg("slope"), py::return_value_policy::reference_internal);
}

}  // namespace OculomataPython
