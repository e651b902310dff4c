// Forms and rating scales, and the participant form.
#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

// Needs Color to be registered beforehand, because the default colours below become Python objects
// while this function runs. In use, a script adds items to a Form, show() runs it on a canvas and
// returns FormAnswers, and record() puts those into the current row of a DataFile, whose columns
// can be declared from columns().
void bindForm(py::module_& m) {
  py::class_<FormStyle>(m, "FormStyle", "The colours a form is drawn in.")
      .def(py::init([](Color text, Color background, Color highlight) {
             // The three colours have the same type, so they are keyword-only to prevent a silent
             // swap. Tuples are accepted through Color's implicit conversion, as in
             // FormStyle(text=(1, 1, 0)). The defaults are built once, at import, so a later
             // change of gamma does not alter them.
             FormStyle s;
             s.text = text;
             s.background = background;
             s.highlight = highlight;
             return s;
           }),
           py::kw_only(), py::arg("text") = Color(1.0, 1.0, 1.0), py::arg("background") = Color(0.0, 0.0, 0.0),
           py::arg("highlight") = Color(1.0, 0.75, 0.0))
      .def_readwrite("text", &FormStyle::text)
      .def_readwrite("background", &FormStyle::background)
      .def_readwrite("highlight", &FormStyle::highlight);

  py::class_<FormAnswer>(m, "FormAnswer", "One item's answer: its text, number, index and time.")
      .def_readonly("text", &FormAnswer::text)
      .def_readonly("number", &FormAnswer::number)
      .def_readonly("numeric", &FormAnswer::numeric)
      .def_readonly("index", &FormAnswer::index)
      .def_readonly("time", &FormAnswer::time)
      .def_readonly("ms", &FormAnswer::ms);

  // Items are looked up by name, not by position, so a plain for loop over the object does not
  // work; loop over names() instead. Answers handed out by reference keep the whole FormAnswers
  // alive through reference_internal.
  py::class_<FormAnswers>(m, "FormAnswers", "The answers a form gave, by item name, in the form's order.")
      .def("at", &FormAnswers::at, py::arg("name"), py::return_value_policy::reference_internal,
           "The answer of an item; throws for a name the form has not.")
      .def("__getitem__", &FormAnswers::at, py::arg("name"), py::return_value_policy::reference_internal)
      .def("has", &FormAnswers::has, py::arg("name"), "Whether the form has an item of that name.")
      .def("__contains__", &FormAnswers::has, py::arg("name"))
      .def("names", &FormAnswers::names, "The items' names, in the form's order.")
      .def("shownAt", &FormAnswers::shownAt, "The form's first onset.")
      .def("record", &FormAnswers::record, py::arg("file"), "Sets the answers' cells of the data file's row.");

  // keep_alive ties the font's lifetime to the form's, so Python cannot free the font while the
  // form still exists, even if the script drops its own reference. The default style is the C++
  // FormStyle(), not the keyword defaults bound above, so a change to the default colours has to
  // be made in both places.
  py::class_<Form>(m, "Form", "Choice, rating, slider and text items, answered by mouse and keyboard.")
      .def(py::init<const Font&, const FormStyle&>(), py::arg("font"), py::arg("style") = FormStyle(),
           py::keep_alive<1, 2>())
      .def("choice", &Form::choice, py::arg("name"), py::arg("label"), py::arg("options"),
           py::return_value_policy::reference_internal, "One of options.")
      .def("rating", &Form::rating, py::arg("name"), py::arg("label"), py::arg("points"), py::arg("lowLabel"),
           py::arg("highLabel"), py::return_value_policy::reference_internal, "A point from 1 to points.")
      .def("slider", &Form::slider, py::arg("name"), py::arg("label"), py::arg("min"), py::arg("max"),
           py::arg("ticks") = std::vector<double>{}, py::return_value_policy::reference_internal,
           "A value from min to max, with tick marks at ticks.")
      .def(
          "text",
          [](Form& f, const std::string& name, const std::string& label, py::object validator) -> Form& {
            if (validator.is_none()) return f.text(name, label);
            // Called from show() while the GIL is released: it takes the GIL for the call, and
            // for letting the callable go, wherever the last copy of the check ends.
            struct Callable {
              py::object f;
              ~Callable() {
                py::gil_scoped_acquire hold;
                // The reference is dropped here, while hold still has the GIL. Left to the
                // member's own destructor, it would be released after the body ends and hold is
                // gone, that is, possibly without the GIL.
                f = py::object();
              }
            };
            // Sharing one Callable means that copying the check copies a shared_ptr and leaves the
            // Python reference count alone, so copies can be made without the GIL. The temporary's
            // destructor takes the GIL again although this thread already has it, which
            // gil_scoped_acquire permits.
            auto check = std::make_shared<Callable>(Callable{validator});
            return f.text(name, label, [check](const std::string& line) {
              // Declared first so that it is destroyed last: answer has to give up its reference
              // before the GIL is released.
              py::gil_scoped_acquire hold;
              py::object answer = check->f(line);
              // None becomes the empty string, which means the line is accepted; a text such as
              // "Digits only" is the message with which the item is asked again. A result that is
              // neither None nor convertible to a string makes the cast throw.
              return answer.is_none() ? std::string() : answer.cast<std::string>();
            });
          },
          py::arg("name"), py::arg("label"), py::arg("validator") = py::none(),
          py::return_value_policy::reference_internal,
          "A typed line; validator(line) returns an error message (asked again) or '' / None.")
      .def("submitLabel", &Form::submitLabel, py::arg("label"), py::return_value_policy::reference_internal,
           "The button's caption.")
      .def("columns", &Form::columns, "The data-file columns of the answers: each name and name_ms.")
      .def("show", &Form::show, py::arg("canvas"), ReleaseGil(),
           "Shows the form full screen until it is answered and returns the answers; Escape raises TextEntryAbandoned.");

  // Like show(), this waits for a person, so the GIL is released meanwhile and other Python
  // threads can run.
  m.def("askMissingParticipantFields", &askMissingParticipantFields, py::arg("canvas"), py::arg("font"),
        ReleaseGil(),
        "Asks, in one form, for the declared participant fields the command line left out; returns how many.");
}

}  // namespace OculomataPython
