// The experiment handler: Experiment, its loops as Python iterators, their trials, and the
// session's deliberate ending (endSession, Experiment.abort, SessionEnd).
//
// A C++ range-for tells a break (the trial's row is written) from an exception unwinding
// through the loop (nothing is written). A Python for-loop drops its iterator the same way
// in both cases, so a pass dropped before its end is kept as pending: the next call into the
// handler (a loop moving on, a set, the with-block's end, the program's exit) settles it as
// a break, while an exception that reaches the with-block or the program's top settles it
// as an unwinding. In both cases the rows come out as the C++ loops write them.
#include <memory>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

namespace {

struct PyExperiment {
  std::unique_ptr<Experiment> exp;
};

// A loop and the Python experiment that owns it.
struct PyLoop {
  py::object owner;
  Loop* loop;
};

// One pass through a loop, as a Python iterator.
struct PyPass {
  py::object owner;
  Loop* loop;
  std::unique_ptr<Loop::Iterator> it;  // on a trial; null before the first and after the last
  bool started = false;
  ~PyPass();
};

struct Pending {
  py::object owner;
  std::unique_ptr<Loop::Iterator> it;
};

// Passes dropped on a trial, in the order they were dropped (inner loops first). Never
// freed: the interpreter may be gone when static objects are destroyed.
std::vector<Pending>& pending() {
  static auto* p = new std::vector<Pending>;
  return *p;
}

PyPass::~PyPass() {
  if (it) pending().push_back({std::move(owner), std::move(it)});
}

struct Unwinding {};
// Destroys the iterator while a C++ exception unwinds, as the loop sees an exception.
struct DropWhileUnwinding {
  std::unique_ptr<Loop::Iterator>& it;
  ~DropWhileUnwinding() { it.reset(); }
};

// Ends the pending passes: as a break (the row written when due) when asBreak and their data
// file is open, else as an exception unwinding through them (nothing written).
void settle(bool asBreak) {
  if (pending().empty()) return;
  std::vector<Pending> list;
  list.swap(pending());
  for (Pending& p : list) {
    const bool open = p.owner.cast<PyExperiment&>().exp->data().isOpen();
    if (asBreak && open) {
      p.it.reset();
    } else {
      try {
        DropWhileUnwinding drop{p.it};
        throw Unwinding{};
      } catch (const Unwinding&) {
      }
    }
  }
}

template <class T>
Trial& setTrial(Trial& t, const std::string& column, T value) {
  settle(true);
  return t.set(column, value);
}

template <class T>
PyExperiment& setExperiment(PyExperiment& e, const std::string& column, T value) {
  settle(true);
  e.exp->set(column, value);
  return e;
}

}  // namespace

void bindHandler(py::module_& m) {
  m.def("_settleRows", &settle, py::arg("asBreak"),
        "Ends the loops left on a trial: as a break (their rows written) or as an error (nothing written).");
  m.def(
      "endSession",
      [](const std::string& ending) {
        settle(true);
        endSession(ending);
      },
      py::arg("ending") = "escape",
      "Closes every open data file recording ending (\"escape\", \"completed\", \"error\" or \"signal\"), then "
      "raises SessionEnd, which ends the program quietly with status 0. The trial under way is not written.");

  py::class_<Trial>(m, "Trial",
                    "One trial of a loop: trial[\"column\"] is its condition's cell as text, number() as a number; "
                    "set() fills the experiment's own columns of the row being built.")
      .def("text", &Trial::text, py::arg("column"), "The cell of this trial's condition as text.")
      .def("__getitem__", &Trial::text, py::arg("column"))
      .def("number", &Trial::number, py::arg("column"), "The cell as a number, as Conditions.number reads it.")
      .def("set", &setTrial<bool>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setTrial<long long>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setTrial<double>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setTrial<const std::string&>, py::arg("column"), py::arg("value"),
           py::return_value_policy::reference, "Sets a cell of the experiment's own columns (DataFile.set's rules).")
      .def("repetition", &Trial::repetition, "The repetition, from 0 (thisRepN).")
      .def("trialInRepetition", &Trial::trialInRepetition, "The trial within its repetition, from 0 (thisTrialN).")
      .def("index", &Trial::index, "The trial within the pass, from 0 (thisN).")
      .def("condition", &Trial::condition, "The condition's row in the loop's table, from 0 (thisIndex).")
      .def("count", &Trial::count, "The trials in the pass (conditions x repeats).")
      .def("isLast", &Trial::isLast, "Whether this is the pass's last trial.")
      .def("loopName", &Trial::loopName);

  py::class_<PyPass>(m, "_LoopPass", "One pass through a loop: iterating it yields its trials.")
      .def("__iter__", [](py::object self) { return self; })
      .def("__next__", [](PyPass& p) -> py::object {
        settle(true);
        if (!p.started) {
          p.started = true;
          Loop::Iterator first = p.loop->begin();
          if (!(first != p.loop->end())) throw py::stop_iteration();
          p.it = std::make_unique<Loop::Iterator>(std::move(first));
        } else {
          if (!p.it) throw py::stop_iteration();
          ++*p.it;
          if (!(*p.it != p.loop->end())) {
            p.it.reset();
            throw py::stop_iteration();
          }
        }
        py::object trial = py::cast(&**p.it, py::return_value_policy::reference);
        py::detail::keep_alive_impl(trial, p.owner);
        return trial;
      });

  py::class_<PyLoop>(m, "Loop",
                     "A loop over conditions, made by Experiment.loop: `for trial in loop:` runs a pass, writing "
                     "each trial's row as it moves on (a break counts as moving on; an error writes nothing).")
      .def("__iter__", [](const PyLoop& l) { return std::unique_ptr<PyPass>(new PyPass{l.owner, l.loop, nullptr, false}); })
      .def("name", [](const PyLoop& l) { return l.loop->name(); })
      .def("conditions", [](const PyLoop& l) { return l.loop->conditions(); }, "A copy of its conditions.")
      .def("seed", [](const PyLoop& l) { return l.loop->seed(); })
      .def("passes", [](const PyLoop& l) { return l.loop->passes(); }, "The passes started so far.")
      .def("size", [](const PyLoop& l) { return l.loop->size(); }, "The trials of a pass: conditions x repeats.")
      .def("__len__", [](const PyLoop& l) { return l.loop->size(); });

  py::class_<PyExperiment>(m, "Experiment",
                           "The experiment handler: a session's data file filled one row per trial by loops over "
                           "conditions that nest. Use it in a with-statement: it closes as \"completed\", or "
                           "\"error\" when an exception leaves the block.")
      .def(py::init([](const std::string& name, const std::vector<std::string>& columns) {
             return PyExperiment{std::make_unique<Experiment>(name, columns)};
           }),
           py::arg("name"), py::arg("columns") = std::vector<std::string>{},
           "Opens the data file name (DataFile's rules) with the experiment's own columns.")
      .def("__enter__", [](py::object self) { return self; })
      .def("__exit__",
           [](PyExperiment& e, const py::object& type, const py::object&, const py::object&) {
             settle(type.is_none());
             if (e.exp->data().isOpen()) e.exp->data().close(type.is_none() ? "completed" : "error");
           })
      .def(
          "loop",
          [](py::object self, const std::string& name, const py::object& conditions, int repeats,
             TrialSequence::Order method, const py::object& seed) {
            settle(true);
            PyExperiment& e = self.cast<PyExperiment&>();
            const Conditions c = conditions.is_none()                 ? Conditions()
                                 : py::isinstance<py::str>(conditions) ? Conditions::load(conditions.cast<std::string>())
                                                                       : conditions.cast<Conditions>();
            Loop& l = seed.is_none() ? e.exp->loop(name, c, repeats, method)
                                     : e.exp->loop(name, c, repeats, method, seed.cast<uint32_t>());
            return PyLoop{self, &l};
          },
          py::arg("name"), py::arg("conditions") = py::none(), py::arg("repeats") = 1,
          py::arg("method") = TrialSequence::RANDOM, py::arg("seed") = py::none(),
          "Declares a loop over conditions (a Conditions, a CSV file's path, or None: one empty condition), repeated repeats times in the method's "
          "order from seed (None: one drawn from the system and recorded). Declare every loop before the first "
          "row is written.")
      .def("set", &setExperiment<bool>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setExperiment<long long>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setExperiment<double>, py::arg("column"), py::arg("value"), py::return_value_policy::reference)
      .def("set", &setExperiment<const std::string&>, py::arg("column"), py::arg("value"),
           py::return_value_policy::reference, "Sets a cell of the experiment's own columns in the row being built.")
      .def(
          "nextEntry",
          [](PyExperiment& e) {
            settle(true);
            e.exp->nextEntry();
          },
          "Writes the row being built now, with the active loops' cells.")
      .def(
          "abort",
          [](PyExperiment& e, const std::string& ending) {
            settle(true);
            e.exp->abort(ending);
          },
          py::arg("ending") = "escape",
          "Ends the session: every open data file is closed recording ending, then SessionEnd is raised, which "
          "ends the program quietly (status 0). The trial under way is not written.")
      .def(
          "data",
          [](PyExperiment& e) -> DataFile& {
            settle(true);
            return e.exp->data();
          },
          py::return_value_policy::reference_internal, "The data file.");
}

}  // namespace OculomataPython
