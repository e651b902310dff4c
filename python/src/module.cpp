// The _oculomata extension: the error type and the translation of everything the framework
// throws, the shared NumPy view count, the entry's steps, and the areas.
#include <chrono>
#include <cstdlib>
#include <thread>
#include <unordered_map>

#include "bindings.h"
#include "platform/ending.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// Filled in when the module is initialised, before the translator that uses it is registered. As a
// plain pointer it has no destructor that could touch Python after the interpreter has shut down.
PyObject* errorType = nullptr;
PyObject* abandonedType = nullptr;
PyObject* sessionEndType = nullptr;

// rfind with start position 0 can only match at the very beginning, so this is a prefix test.
// "Oculomata::Image" becomes "Image", and a name without the prefix comes back unchanged.
std::string shortName(const std::string& name) {
  const std::string prefix = "Oculomata::";
  return name.rfind(prefix, 0) == 0 ? name.substr(prefix.size()) : name;
}

// Creates the exception object itself, with text as what str() shows, so that the attributes can
// be set before it is raised. It then sets Python's error indicator and returns normally; it
// throws no C++ exception for the error it reports.
void raiseWith(PyObject* type, const std::string& kind, const std::string& title, const std::string& message,
               const std::string& text) {
  py::object error = py::reinterpret_borrow<py::object>(type)(text);
  error.attr("title") = title;
  error.attr("message") = message;
  error.attr("kind") = kind;
  // PyErr_SetObject takes its own reference, so the local object may be released on return.
  PyErr_SetObject(type, error.ptr());
}

// What one NumPy view holds on to: owner keeps the Python object alive, and key is the address the
// view is counted under.
struct ViewRecord {
  py::object owner;
  const void* key;
};

// Number of live views by storage owner's address. Entries are removed when they reach zero, so a
// later object at the same address starts without a count.
std::unordered_map<const void*, int>& viewCounts() {
  static std::unordered_map<const void*, int> counts;
  return counts;
}

}  // namespace

namespace {
// What the bindings themselves raise as oculomata.Error.
struct BindingError {
  std::string kind, title, message;
};
}  // namespace

// For the bindings' own errors. The thrown value is no std::exception; translate() recognises it
// and makes an oculomata.Error with these three attributes.
void raiseError(const std::string& kind, const std::string& title, const std::string& message) {
  throw BindingError{kind, title, message};
}

// Counts a view and returns the capsule that NumPy keeps as the array's base. Python destroys the
// capsule when the last array relying on it goes, which undoes the count: two calls for one matrix
// give 2, then 1 and 0 as the arrays disappear.
py::capsule Views::base(const py::object& owner, const void* key) {
  ++viewCounts()[key];
  auto* record = new ViewRecord{owner, key};
  return py::capsule(record, [](void* p) {
    auto* r = static_cast<ViewRecord*>(p);
    auto it = viewCounts().find(r->key);
    if (it != viewCounts().end() && --it->second == 0) viewCounts().erase(it);
    // Comes last because it drops the reference to the owner, which may destroy the matrix or
    // image at once, and because r->key is still needed above.
    delete r;
  });
}

// Uses find and not the index operator, which would add an entry of zero for each address asked
// about.
int Views::count(const void* key) {
  auto it = viewCounts().find(key);
  return it == viewCounts().end() ? 0 : it->second;
}

// kind is "image" or "matrix" in lower case: its first letter picks the class name for the error,
// and the whole word goes into the message.
void Views::checkNone(const void* key, const char* kind) {
  if (count(key) > 0)
    raiseError(kind[0] == 'i' ? "Image" : "Matrix", "API Error",
               std::string("the ") + kind + "'s storage is still viewed by a NumPy array (array()); delete the view first");
}

namespace {

// Rethrows the exception to find its type. Handlers are tried from the top, so the particular
// types stand before the general Exception. A type with no handler here leaves the function, and
// pybind11 passes it to the next translator, which is how py::value_error and py::index_error
// still become their Python counterparts.
void translate(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const SessionEnd& e) {
    // Made without arguments, so that Python's own exit says nothing and returns status 0.
    py::object end = py::reinterpret_borrow<py::object>(sessionEndType)();
    end.attr("ending") = e.ending;
    PyErr_SetObject(sessionEndType, end.ptr());
  } catch (const TextEntryAbandoned& e) {
    raiseWith(abandonedType, "Font", e.title(), e.message(), Exception(e).to_s());
  } catch (const Exception& e) {
    raiseWith(errorType, shortName(readableTypeName(e.type())), e.title(), e.message(), Exception(e).to_s());
  } catch (const BindingError& e) {
    raiseWith(errorType, e.kind, e.title, e.message, "Oculomata::" + e.kind + " [" + e.title + "] " + e.message);
  } catch (const char* text) {
    // Building a std::string from a null pointer is undefined, so null becomes an empty text. A
    // bare string carries no class or title, so kind and title are left empty.
    const std::string t = text ? text : "";
    raiseWith(errorType, "", "", t, t);
  } catch (Canvas::Error) {
    raiseWith(errorType, "Canvas", "CANVAS_EXISTS", "the canvas is already open", "Oculomata::Canvas [CANVAS_EXISTS] the canvas is already open");
  } catch (Range::_MINMAX k) {
    // Thrown as an enum value when MIN or MAX, the mark of an open side, is used where a number is
    // needed. The message names which of the two it was.
    const std::string m = std::string("an unbounded side of a range (") + (k == Range::MIN ? "MIN" : "MAX") +
                          ") was read as a number";
    raiseWith(errorType, "Range", "RANGE ERROR", m, "Oculomata::Range [RANGE ERROR] " + m);
  } catch (bool) {
    // The type alone is the signal here; the value of the bool is not looked at.
    raiseWith(errorType, "VariableMonitor_Console", "API Error", "no such variable on the console",
              "Oculomata::VariableMonitor_Console [API Error] no such variable on the console");
  }
}

}  // namespace

}  // namespace OculomataPython

PYBIND11_MODULE(_oculomata, m) {
  using namespace OculomataPython;
  namespace O = Oculomata;
  m.doc() = "Oculomata: full-screen visual stimuli with frame-accurate timing.";

  // The pointer keeps the reference that the creating call returned, and the module attribute
  // takes another, so the type outlives a deletion of the attribute.
  errorType = PyErr_NewExceptionWithDoc(
      "oculomata.Error",
      "A framework error: .title (\"SIZE ERROR\", ...), .message and .kind (the raising class's name).",
      PyExc_RuntimeError, nullptr);
  m.attr("Error") = py::reinterpret_borrow<py::object>(errorType);
  // Has errorType as its base, so it is created after it, and `except oculomata.Error` catches it
  // too.
  abandonedType = PyErr_NewExceptionWithDoc("oculomata.TextEntryAbandoned",
                                            "askText's Escape: an Error titled \"TEXT ENTRY ABANDONED\".", errorType,
                                            nullptr);
  m.attr("TextEntryAbandoned") = py::reinterpret_borrow<py::object>(abandonedType);
  sessionEndType = PyErr_NewExceptionWithDoc(
      "oculomata.SessionEnd",
      "The session ended on purpose (endSession, Experiment.abort): .ending is how (\"escape\" ...). A SystemExit "
      "of status 0, so that the program ends quietly and `except Exception` lets it pass; the data files are "
      "closed already.",
      PyExc_SystemExit, nullptr);
  m.attr("SessionEnd") = py::reinterpret_borrow<py::object>(sessionEndType);
  // pybind11 asks the translator registered last first, so this one sees an exception before the
  // built-in ones. The exception types above must exist by now.
  py::register_exception_translator(&translate);

  // The order matters where a binder uses a class from another one: default arguments are
  // converted while a function is being defined, and base classes and extended classes must
  // already be registered.
  bindCore(m);
  bindWave(m);
  bindMatrix(m);
  bindImage(m);
  bindCanvas(m);  // TextLayout, which Font's calls take, comes with the canvas
  bindText(m);
  bindForm(m);
  bindInput(m);
  bindConsole(m);
  bindExperiment(m);
  bindStimuli(m);  // after the canvas: DotShape, Color and Point are its defaults
  bindHandler(m);  // after the experiment classes: Conditions and TrialSequence.Order
  bindOptions(m);
  bindMarkers(m);
  bindSound(m);    // after the waves
  bindLuminance(m);  // adds to the Canvas

  m.def("version", &O::version, "The library's version, \"major.minor.patch\".");
  m.def("buildCommit", &O::buildCommit, "The git commit the library was built from.");
  m.def("_initialize", &O::initialize, "The framework's one-time start-up.");
  // A function and not an attribute, since an attribute would keep the value the flag had at
  // import.
  m.def("isInitialized", []() { return O::is_initialized; });
  m.def(
      "_readCommandLine",
      [](const std::vector<std::string>& args) {
        // getenv gives null for a variable that is not set, and that is passed on as it is. The
        // action goes back as a plain int beside its text.
        const O::CommandLine::Reading r = O::CommandLine::read(args, std::getenv("OCULOMATA_PARTICIPANT"),
                                                                std::getenv("OCULOMATA_SESSION"));
        return py::make_tuple(static_cast<int>(r.action), r.text);
      },
      py::arg("args"));
  m.def(
      "_takeCommandLine",
      [](const std::vector<std::string>& args) {
        // Rebuilds the form that main receives: pointers to the strings, followed by a null. For
        // three arguments the array has four entries, and the count passed on is 3.
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        O::CommandLine::take(static_cast<int>(args.size()), argv.data());
      },
      py::arg("args"));
  m.def("arguments", &O::arguments, "The arguments the program received, its own name first.");
  m.def("participant", &O::participant, "The participant: --participant ID, else OCULOMATA_PARTICIPANT, else \"anonymous\".");
  m.def("session", &O::session, "The session: --session N, else OCULOMATA_SESSION, else 1.");
  m.def("programName", &O::programName);
  m.def("isValidId", &O::isValidId, py::arg("text"));
  m.def("_runEndingWork", [](const std::string& how) { O::Ending::runWork(how.c_str()); }, py::arg("how"),
        "Runs the program's ending work (the data files and logs, then the device state) as an ending named how.");
  m.def("setCurrentDirectoryUserArea", &O::File::setCurrentDirectoryUserArea,
        "Makes the user's area (Documents/Oculomata/ in the home) the working folder.");
  m.def("sleep", [](double ms) {
    // Nothing after this line may touch a Python object, as the lock is given up until the
    // function returns.
    py::gil_scoped_release release;
    // Zero, negative and NaN times fail the comparison and return at once. The duration holds a
    // double, so 2.5 ms keeps its fraction.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms));
  }, py::arg("ms"), "Sleeps ms milliseconds on the framework's clock, letting other Python threads run.");
}
