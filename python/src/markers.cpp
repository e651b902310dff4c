// Event markers locked to the flip: serial and parallel triggers, LSL outlets and the
// session's events file (Linux only: where the build has no markers the module has none).
#include "bindings.h"

namespace OculomataPython {

#if OCULOMATA_HAS_MARKERS
using namespace Oculomata;

// Binds a class of static functions with no constructor, so Python uses Markers as a namespace and
// cannot create an instance of it.
void bindMarkers(py::module_& m) {
  py::class_<Markers> markers(m, "Markers",
                              "Event markers locked to the flip: a code (and a label) that goes out, stamped with the "
                              "onset of its frame, to every open output (serial or parallel trigger, LSL outlet, the "
                              "open data file's BIDS events file). A marker never delays the flip. Main thread only.");
  // Has to come before openLsl: pybind11 converts a default argument to a Python object at the
  // moment of definition, and LSL_INT32 could not be converted while its type was unregistered.
  py::enum_<Markers::LslSamples>(markers, "LslSamples", "What an LSL outlet's samples hold.")
      .value("LSL_INT32", Markers::LSL_INT32)
      .value("LSL_STRING", Markers::LSL_STRING)
      .export_values();
  // ReleaseGil() is given to the opening calls, close and flush, which can wait on a device or a
  // queue, so that other Python threads run meanwhile. onFlip, send and the counters go without
  // it.
  markers
      .def_static("onFlip", &Markers::onFlip, py::arg("code"), py::arg("label") = "",
                  "Attaches a marker to the next flip of any canvas: after the swap it goes out stamped with that "
                  "flip's onset. Raises \"MARKER ERROR\" for a code outside 0 to 255 while a trigger port is open.")
      .def_static(
          "send",
          [](int code, const std::string& label, const py::object& at) {
            // Without a time the shorter overload is called, which leaves the stamp to the
            // framework instead of reading a clock here, after the argument handling.
            if (at.is_none()) return Markers::send(code, label);
            // The parameter is a plain object so that None can be its default, which means
            // pybind11 does not check its type. This test raises a TypeError saying what is
            // expected, where the cast below would fail with a general conversion error.
            if (!py::isinstance<Clock>(at)) throw py::type_error("at is a Clock, such as a key event's time");
            Markers::send(code, label, at.cast<Clock>());
          },
          py::arg("code"), py::arg("label") = "", py::arg("at") = py::none(),
          "Sends a marker now, stamped with now, or with at (a Clock: a key event's own time, say); a trigger "
          "port can only send it now.")
      .def_static("openSerial", &Markers::openSerial, py::arg("path"), py::arg("baud") = 115200,
                  py::arg("pulseMs") = 0.0, ReleaseGil(),
                  "Opens a serial trigger at path (raw, 8N1) at baud: each marker writes its code as one byte, and "
                  "a 0 pulseMs later when pulseMs > 0. Raises \"MARKER ERROR\" naming the device and the cause.")
      .def_static("openParallel", &Markers::openParallel, py::arg("path"), py::arg("pulseMs") = 0.0, ReleaseGil(),
                  "Opens a parallel port through ppdev (/dev/parport0 ...): the code on the data lines.")
      .def_static("openLsl", &Markers::openLsl, py::arg("name"), py::arg("type") = "Markers",
                  py::arg("sourceId") = "", py::arg("samples") = Markers::LSL_INT32, ReleaseGil(),
                  "Opens a Lab Streaming Layer outlet: one channel, irregular rate, each marker a sample stamped "
                  "with its onset. sourceId defaults to \"oculomata-<name>\".")
      .def_static("close", &Markers::close, ReleaseGil(),
                  "Writes what is queued (each output bounded to about a second), then closes every output.")
      .def_static("flush", &Markers::flush, py::arg("timeoutMs") = 1000.0, ReleaseGil(),
                  "Waits, at most timeoutMs, until every output has written what was queued; False when some is "
                  "still waiting.")
      .def_static("dropped", &Markers::dropped, "Markers dropped on full queues since the program started.")
      .def_static("failed", &Markers::failed, "Writes that failed since the program started.")
      .def_static("outputs", &Markers::outputs, "Outputs open now (the events file not counted).")
      .def_static("pending", &Markers::pending, "Markers attached to the next flip and not yet sent.");
}
#else
// An empty function with the same signature lets the module's start-up call bindMarkers in every
// build. Without markers the module has no Markers attribute, so a script can test for it with
// hasattr.
void bindMarkers(py::module_&) {}
#endif

}  // namespace OculomataPython
