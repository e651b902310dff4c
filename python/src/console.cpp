// The variable console. A Python Variable owns the int or double the console points at,
// registered as Independent registers a C++ variable: label, range, major and minor step.
#include <memory>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// Lets a Python object own a number that the console edits in place through its address. The
// constructor allocates an int or a double, registers it and keeps the returned key; later calls
// use that key to find or change the console's entry, while the value itself is read and written
// directly. The destructor removes the entry before the number is freed. If the console's registry
// is emptied first, the value still works, but reading the label, range or steps raises an error.
class Variable {
public:
  Variable(const py::object& value, const std::string& label, const py::object& range, const py::object& majorStep,
           const py::object& minorStep) {
    // Python's bool is a kind of int, so it is excluded explicitly: True becomes the double 1.0,
    // not an int variable.
    isInt_ = py::isinstance<py::int_>(value) && !py::isinstance<py::bool_>(value);
    if (isInt_) {
      // Allocated on the heap so that the address the console holds stays the same for the life of
      // this object.
      intValue_ = std::make_unique<int>(value.cast<int>());
      key_ = VariableMonitor_Console::add(*intValue_);
    } else {
      doubleValue_ = std::make_unique<double>(value.cast<double>());
      key_ = VariableMonitor_Console::add(*doubleValue_);
    }
    // The options are applied to the entry just added. A range or step left as None is skipped, so
    // the entry keeps what add gave it.
    Independent_Terminator chain(key_);
    chain | label;
    if (!range.is_none()) chain | range.cast<Range>();
    if (!majorStep.is_none()) chain | majorStep.cast<double>();
    if (!minorStep.is_none()) chain | minorStep.cast<double>();
  }
  ~Variable() { VariableMonitor_Console::remove(key_); }
  // A copy would share the key, and the first of the two to be destroyed would take the entry off
  // the console for both.
  Variable(const Variable&) = delete;
  Variable& operator=(const Variable&) = delete;

  py::object value() const {
    if (isInt_) return py::int_(*intValue_);
    return py::float_(*doubleValue_);
  }
  void setValue(const py::object& v) {
    // The type chosen at construction is kept: an int variable refuses 2.5 with an error, and a
    // float variable stores 3 as 3.0.
    if (isInt_) *intValue_ = v.cast<int>();
    else *doubleValue_ = v.cast<double>();
  }
  double asDouble() const { return isInt_ ? *intValue_ : *doubleValue_; }
  bool isInt() const { return isInt_; }

  // The holder the console keeps for this variable, or null once the console let it go.
  VariableMonitor_Holder* holder() const {
    // Matched by address rather than by label, since two variables may have the same label.
    for (VariableMonitor_Holder* h : VariableMonitor_Console::variable_list_)
      if (h->ptr() == key_) return h;
    return nullptr;
  }
  template <class F>
  auto withHolder(F f) const {
    VariableMonitor_Holder* h = holder();
    if (!h) raiseError("VariableMonitor_Console", "API Error", "the variable is no longer on the console");
    // The cast is sound because isInt_ also decided which add was called. f is compiled for both
    // holder types and must return the same type for each.
    if (isInt_) return f(*static_cast<VariableMonitor_Holder_Instance<int>*>(h));
    return f(*static_cast<VariableMonitor_Holder_Instance<double>*>(h));
  }
  std::string label() const {
    return withHolder([](auto& h) { return h.label(); });
  }
  Range range() const {
    return withHolder([](auto& h) { return h.range(); });
  }
  double majorStep() const {
    // Converted to double so that the int and the double holder give withHolder one return type.
    return withHolder([](auto& h) { return double(h.majorStep()); });
  }
  double minorStep() const {
    return withHolder([](auto& h) { return double(h.minorStep()); });
  }
  void setLabel(const std::string& l) { VariableMonitor_Console::setLabel(key_, l); }
  void setRange(const Range& r) { VariableMonitor_Console::setRange(key_, r); }
  void setMajorStep(double s) { VariableMonitor_Console::setMajorStep_double(key_, s); }
  void setMinorStep(double s) { VariableMonitor_Console::setMinorStep_double(key_, s); }

private:
  bool isInt_ = false;
  std::unique_ptr<int> intValue_;
  std::unique_ptr<double> doubleValue_;
  // Identifies the entry on the console, and is compared with each holder's ptr().
  void* key_ = nullptr;
};

}  // namespace

void bindConsole(py::module_& m) {
  py::class_<Variable>(m, "Variable",
                       "An adjustable variable on the console, holding its own value (int for an int start, else "
                       "float): Variable(20, \"Bar Width\", Range(2, 60), 10, 1) registers as Independent << width | "
                       "\"Bar Width\" | (2 <= range <= 60) | 10 | 1 does. It leaves the console when it is deleted.")
      .def(py::init<const py::object&, const std::string&, const py::object&, const py::object&, const py::object&>(),
           py::arg("value"), py::arg("label") = "Untitled", py::arg("range") = py::none(),
           py::arg("majorStep") = py::none(), py::arg("minorStep") = py::none())
      .def_property("value", &Variable::value, &Variable::setValue, "The current value, as the console left it.")
      .def_property("label", &Variable::label, &Variable::setLabel)
      .def_property("range", &Variable::range, &Variable::setRange)
      .def_property("majorStep", &Variable::majorStep, &Variable::setMajorStep)
      .def_property("minorStep", &Variable::minorStep, &Variable::setMinorStep)
      .def("__float__", &Variable::asDouble)
      .def("__int__", [](const Variable& v) { return static_cast<long long>(v.asDouble()); })
      .def("__index__",
           [](const Variable& v) {
             // Python calls __index__ where it needs a whole number, as in range(v). Refusing
             // floats keeps 2.7 from being cut to 2 there, though int(v) does cut it.
             if (!v.isInt()) throw py::type_error("a float variable is not an index");
             return static_cast<long long>(v.asDouble());
           })
      .def("__repr__", [](const Variable& v) { return "Variable(" + py::repr(v.value()).cast<std::string>() + ")"; });

  // Only static functions are bound, so there is one console for the whole process.
  py::class_<VariableMonitor_Console>(m, "Console", "The on-screen variable console.")
      .def_static("switchdrawing", &VariableMonitor_Console::switchdrawing, py::arg("on"),
                  "Turns the console's drawing (and key handling) on or off.")
      .def_static("isDrawing", &VariableMonitor_Console::isDrawing)
      .def_static("values", &VariableMonitor_Console::values,
                  "Each registered variable's label and current value, in the order they were registered.")
      .def_static("activeIndex", &VariableMonitor_Console::activeIndex)
      .def_static("initialize", &VariableMonitor_Console::initialize, "Empties the registry.");
}

}  // namespace OculomataPython
