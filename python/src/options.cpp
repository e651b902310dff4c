// The program's own options and participant fields, declared from Python before
// oculomata.initialize() reads the command line (as C++ declares them at namespace scope).
#include <climits>
#include <cmath>
#include <utility>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

// The C++ declarations take their choices as an initializer list: one is built for each
// count up to kMaxChoices from the Python list.
constexpr size_t kMaxChoices = 64;

// Expands the index pack into a braced list: for indices 0, 1, 2 it calls make({c[0], c[1],
// c[2]}). The array behind an initializer list lasts only until the call is over, so make has to
// use it within the call.
template <class T, class Make, size_t... I>
T* withChoices(const std::vector<const char*>& c, Make make, std::index_sequence<I...>) {
  return make({c[I]...});
}

// The length of an initializer list is fixed at compile time, while the Python list's is known
// only at run time. So a table holds one function for each length, and the size picks the entry.
template <class T, class Make, size_t... N>
T* dispatch(const std::vector<const char*>& c, Make make, std::index_sequence<N...>) {
  using Maker = T* (*)(const std::vector<const char*>&, Make);
  // Each entry is a lambda without captures, because only such a lambda converts to a function
  // pointer. That is why v and mk come in as parameters. Entry 3 builds a list of exactly three
  // choices.
  static const Maker makers[] = {[](const std::vector<const char*>& v, Make mk) {
    return withChoices<T>(v, mk, std::make_index_sequence<N>());
  }...};
  // The size is not tested here; declareWithChoices has already limited it to the table.
  return makers[c.size()](c, make);
}

template <class T, class Make>
T* declareWithChoices(const std::vector<std::string>& choices, Make make) {
  // Keeps the table index in range: 64 choices use the last entry, and 65 raise ValueError.
  if (choices.size() > kMaxChoices) throw py::value_error("at most 64 choices");
  // These pointers lead into the strings of choices, so that vector must not change or go away
  // before make has returned.
  std::vector<const char*> c;
  for (const std::string& s : choices) c.push_back(s.c_str());
  // One more than the maximum, since lengths 0 to 64 make 65 entries.
  return dispatch<T>(c, make, std::make_index_sequence<kMaxChoices + 1>());
}

// An option declared after the command line was read would miss its value there, so this raises an
// error instead. Both makeOption and makeField call it first, before they look at the other
// arguments.
void checkNotRead(const std::string& name) {
  if (is_initialized)
    raiseError("Option", "OPTION ERROR",
               "--" + name + " is declared after oculomata.initialize() read the command line: declare options "
               "and participant fields before it (at module level)");
}

// Pairs the option with the type chosen when it was made, which valueOf uses to pick the accessor.
// The option lives on the heap, so its address stays the same when makeOption returns this struct
// and pybind11 moves it into place.
struct PyOption {
  std::unique_ptr<Option> option;
  Option::Type type;
};

// The same pairing for a field. makeField gives it INT, TEXT or CHOICE.
struct PyField {
  std::unique_ptr<ParticipantField> field;
  Option::Type type;
};

// Returns a Python value of the type the default had. TEXT and CHOICE share the last case, since
// both are read as text.
py::object valueOf(const PyOption& o) {
  switch (o.type) {
    case Option::INT: return py::int_(o.option->asInt());
    case Option::DOUBLE: return py::float_(o.option->asDouble());
    case Option::BOOL: return py::bool_(o.option->asBool());
    default: return py::str(o.option->text());
  }
}

// The Python type of the default decides which constructor is used: 2 makes a whole-number option,
// 2.0 a number, "2" a text and True a switch. Arguments that do not suit that type raise TypeError
// instead of being ignored.
PyOption makeOption(const std::string& name, const py::object& value, const std::string& help,
                    const py::object& minimum, const py::object& maximum, const py::object& choices) {
  checkNotRead(name);
  const bool bounded = !minimum.is_none() || !maximum.is_none();
  // Must be tested before int, because Python's bool is a subclass of int: True would otherwise
  // become a whole-number option of value 1.
  if (py::isinstance<py::bool_>(value)) {
    if (bounded || !choices.is_none()) throw py::type_error("a bool option takes no minimum, maximum or choices");
    return {std::make_unique<Option>(name.c_str(), value.cast<bool>(), help.c_str()), Option::BOOL};
  }
  if (py::isinstance<py::int_>(value)) {
    if (!choices.is_none()) throw py::type_error("a whole-number option takes no choices");
    // A missing bound becomes the limit of int, so minimum=1 alone allows 1 to INT_MAX. A default
    // or bound that does not fit an int fails in the cast.
    return {std::make_unique<Option>(name.c_str(), value.cast<int>(), help.c_str(),
                                     minimum.is_none() ? INT_MIN : minimum.cast<int>(),
                                     maximum.is_none() ? INT_MAX : maximum.cast<int>()),
            Option::INT};
  }
  if (py::isinstance<py::float_>(value)) {
    if (!choices.is_none()) throw py::type_error("a number option takes no choices");
    // Open sides become plus or minus HUGE_VAL, which is infinity in IEEE arithmetic. The bounds
    // may be given as Python ints, which convert to double.
    return {std::make_unique<Option>(name.c_str(), value.cast<double>(), help.c_str(),
                                     minimum.is_none() ? -HUGE_VAL : minimum.cast<double>(),
                                     maximum.is_none() ? HUGE_VAL : maximum.cast<double>()),
            Option::DOUBLE};
  }
  if (py::isinstance<py::str>(value)) {
    if (bounded) throw py::type_error("a text option takes no minimum or maximum");
    const std::string v = value.cast<std::string>();
    // Without choices any text is accepted. An empty list is not None and takes the path below,
    // with a list of length zero.
    if (choices.is_none()) return {std::make_unique<Option>(name.c_str(), v.c_str(), help.c_str()), Option::TEXT};
    // The lambda holds references to name, v and help. It is called before declareWithChoices
    // returns, while they and the temporary vector of choices still exist.
    Option* o = declareWithChoices<Option>(choices.cast<std::vector<std::string>>(),
                                           [&](std::initializer_list<const char*> c) {
                                             return new Option(name.c_str(), v.c_str(), c, help.c_str());
                                           });
    // Takes ownership of the pointer that the lambda allocated.
    return {std::unique_ptr<Option>(o), Option::CHOICE};
  }
  // Reached for None, lists and other types, since the type of an option cannot be told from them.
  throw py::type_error("an option's value is a bool, an int, a float or a str");
}

// A field has no default to take its type from, so the arguments decide: bounds make a whole
// number, choices a selection, and neither of them free text.
PyField makeField(const std::string& name, const std::string& help, const py::object& minimum,
                  const py::object& maximum, const py::object& choices) {
  checkNotRead(name);
  if (!minimum.is_none() || !maximum.is_none()) {
    // One bound calls for the other: minimum=18 alone raises TypeError, and so do bounds together
    // with choices.
    if (minimum.is_none() || maximum.is_none() || !choices.is_none())
      throw py::type_error("a whole-number field takes a minimum and a maximum, and no choices");
    return {std::make_unique<ParticipantField>(name.c_str(), minimum.cast<int>(), maximum.cast<int>(), help.c_str()),
            Option::INT};
  }
  if (choices.is_none()) return {std::make_unique<ParticipantField>(name.c_str(), help.c_str()), Option::TEXT};
  // The same table of lengths as for options, here making a ParticipantField. The result is owned
  // by the unique_ptr built below.
  ParticipantField* f = declareWithChoices<ParticipantField>(
      choices.cast<std::vector<std::string>>(),
      [&](std::initializer_list<const char*> c) { return new ParticipantField(name.c_str(), c, help.c_str()); });
  return {std::unique_ptr<ParticipantField>(f), Option::CHOICE};
}

}  // namespace

// Binds the two wrapper structs under the names Option and ParticipantField, so Python never
// handles the C++ classes directly. Their methods forward to the object inside.
void bindOptions(py::module_& m) {
  py::class_<PyOption> option(
      m, "Option",
      "One of the program's own options, declared before oculomata.initialize() (at module level): "
      "`blocks = oculomata.Option(\"blocks\", 2, \"main blocks\", minimum=1, maximum=10)`. The default's type is "
      "the option's: int, float, str (with choices: one of them) or bool (`--fast` alone is true). initialize() "
      "reads `--blocks 3` or `--blocks=3`, lists the options under --help, and ends the program with status 2 "
      "for a bad value.");
  // Registered before the type property below and before DeclaredValue, which also has a type
  // field.
  py::enum_<Option::Type>(option, "Type")
      .value("INT", Option::INT)
      .value("DOUBLE", Option::DOUBLE)
      .value("TEXT", Option::TEXT)
      .value("BOOL", Option::BOOL)
      .value("CHOICE", Option::CHOICE)
      .export_values();
  // py::kw_only makes minimum, maximum and choices usable by name only, so Option("blocks", 2,
  // "main blocks", 1, 10) raises TypeError. Their None default is how makeOption tells an absent
  // bound from a bound of 0.
  option
      .def(py::init(&makeOption), py::arg("name"), py::arg("value"), py::arg("help"), py::kw_only(),
           py::arg("minimum") = py::none(), py::arg("maximum") = py::none(), py::arg("choices") = py::none())
      .def_property_readonly("value", &valueOf, "The value, of the default's type (its default until read).")
      .def_property_readonly("type", [](const PyOption& o) { return o.type; })
      .def("asInt", [](const PyOption& o) { return o.option->asInt(); })
      .def("asDouble", [](const PyOption& o) { return o.option->asDouble(); })
      .def("asBool", [](const PyOption& o) { return o.option->asBool(); })
      .def("text", [](const PyOption& o) { return o.option->text(); }, "The value as text, of any type.")
      .def("given", [](const PyOption& o) { return o.option->given(); }, "Whether the command line gave it.")
      .def("name", [](const PyOption& o) { return o.option->name(); });

  py::class_<PyField>(
      m, "ParticipantField",
      "A fact about the participant beyond the ID, `--<name> value` on the command line, declared before "
      "oculomata.initialize(): free text, a whole number from minimum to maximum, or one of choices. It has no "
      "default: a field not given is missing (missingParticipantFields()).")
      .def(py::init(&makeField), py::arg("name"), py::arg("help"), py::kw_only(), py::arg("minimum") = py::none(),
           py::arg("maximum") = py::none(), py::arg("choices") = py::none())
      .def_property_readonly(
          "value",
          [](const PyField& f) -> py::object {
            // Asked first, so that a missing field reads as None and cannot be mistaken for a real
            // 0 or an empty text.
            if (!f.field->given()) return py::none();
            // Only a whole-number field becomes an int; free text and choices are both returned as
            // str.
            if (f.type == Option::INT) return py::int_(f.field->asInt());
            return py::str(f.field->text());
          },
          "The value (an int for a whole-number field), or None while missing.")
      .def("given", [](const PyField& f) { return f.field->given(); })
      .def("text", [](const PyField& f) { return f.field->text(); }, "The value as text; \"\" while missing.")
      .def("asInt", [](const PyField& f) { return f.field->asInt(); })
      .def("name", [](const PyField& f) { return f.field->name(); });

  m.def("missingParticipantFields", &missingParticipantFields,
        "The declared participant fields that have no value yet, in declaration order.");
  m.def(
      "setParticipantField",
      [](const std::string& name, const std::string& value) {
        // The C++ function reports its reason through a reference, which Python cannot pass, so
        // success and reason go back together as a tuple. A refused value therefore raises
        // nothing, and the caller has to look at the first item.
        std::string reason;
        const bool ok = setParticipantField(name, value, reason);
        return py::make_tuple(ok, reason);
      },
      py::arg("name"), py::arg("value"),
      "Gives a declared field its value: (True, \"\"), or (False, the reason) when there is no such field or "
      "the value is not valid for it (it then keeps what it had).");

  // The fields are read-only in Python: assigning to value raises AttributeError. A participant
  // field gets its value through setParticipantField().
  py::class_<DeclaredValue>(m, "DeclaredValue", "One declared option or participant field, as --help shows it.")
      .def_readonly("name", &DeclaredValue::name)
      .def_readonly("help", &DeclaredValue::help)
      .def_readonly("type", &DeclaredValue::type)
      .def_readonly("participantField", &DeclaredValue::participantField)
      .def_readonly("hasValue", &DeclaredValue::hasValue)
      .def_readonly("value", &DeclaredValue::value)
      .def_readonly("choices", &DeclaredValue::choices);
  m.def("declaredValues", &declaredValues, "Every declared option and participant field, in declaration order.");
}

}  // namespace OculomataPython
