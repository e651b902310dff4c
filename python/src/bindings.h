#pragma once
// The binding areas of the _oculomata extension, one file each, mirroring src/.
#include <pybind11/numpy.h>
#include <pybind11/operators.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <oculomata.h>

namespace OculomataPython {

namespace py = pybind11;

void bindCore(py::module_& m);
void bindCanvas(py::module_& m);
void bindText(py::module_& m);
void bindInput(py::module_& m);
void bindImage(py::module_& m);
void bindMatrix(py::module_& m);
void bindWave(py::module_& m);
void bindConsole(py::module_& m);
void bindExperiment(py::module_& m);
void bindStimuli(py::module_& m);
void bindHandler(py::module_& m);
void bindOptions(py::module_& m);
void bindMarkers(py::module_& m);
void bindSound(py::module_& m);
void bindLuminance(py::module_& m);
void bindForm(py::module_& m);

// The calls that wait (flips, key waits, sleeps) let other Python threads run meanwhile.
using ReleaseGil = py::call_guard<py::gil_scoped_release>;

// A TextLayout from the keyword arguments text calls take.
Oculomata::TextLayout layoutOf(Oculomata::TextLayout::Align align, Oculomata::TextLayout::Anchor anchor,
                               double wrapWidth, double lineSpacing);

}  // namespace OculomataPython

namespace OculomataPython {

// NumPy views into a framework object's own storage (an Image's pixels, a Matrix's
// elements). Each view keeps its owner alive and is counted, so that a call that would
// free or move that storage while a view still looks at it is refused instead.
class Views {
public:
  // A base object for a view of key's storage, holding owner.
  static py::capsule base(const py::object& owner, const void* key);
  // Views of key's storage still alive.
  static int count(const void* key);
  // Raises oculomata.Error when a view of key's storage is alive.
  static void checkNone(const void* key, const char* kind);
};

// Raises oculomata.Error with a kind, title and message.
[[noreturn]] void raiseError(const std::string& kind, const std::string& title, const std::string& message);

}  // namespace OculomataPython
