// Conditions, trial orders, staircases, QUEST, QUEST+ and data files.
#include <cmath>
#include <limits>

#include "bindings.h"

namespace OculomataPython {

using namespace Oculomata;

// Registers the tools an experiment script combines: conditions and their order, three adaptive
// methods and the data file. Staircase, Quest and QuestPlus share one protocol, so a script can
// loop until finished(), ask next() what to test, and hand the tested value and the answer to
// update(). They differ in what next() gives: an intensity for the first two, an index into the
// stimuli for QuestPlus.
void bindExperiment(py::module_& m) {
  py::class_<Conditions>(m, "Conditions", "The conditions of an experiment: a table of named columns, one row per condition.")
      .def(py::init<>())
      .def_static("load", &Conditions::load, py::arg("path"), "Reads a CSV file whose first row names the columns.")
      .def_static("parse", &Conditions::parse, py::arg("text"), py::arg("source") = "CSV text")
      .def("add", &Conditions::add, py::arg("row"), "Appends a row of (column, value) pairs.")
      .def("size", &Conditions::size)
      .def("__len__", &Conditions::size)
      .def("names", &Conditions::names)
      .def("number", &Conditions::number, py::arg("row"), py::arg("name"))
      .def("text", &Conditions::text, py::arg("row"), py::arg("name"));

  // With __getitem__ and no __iter__, a Python for loop asks for items 0, 1, 2 and so on until it
  // gets an IndexError, which pybind11 makes from std::out_of_range. The exception condition()
  // throws past the last trial therefore decides whether such a loop ends cleanly. The seed is a
  // uint32_t, so a negative number or one above 4294967295 is refused with a TypeError.
  py::class_<TrialSequence> sequence(m, "TrialSequence", "The order of an experiment's trials, reproducible from a seed.");
  // The enum is nested in the class and registered before the constructor that takes it, so the
  // help text can name it. export_values also puts the names on the class itself:
  // TrialSequence.RANDOM and TrialSequence.Order.RANDOM are the same value.
  py::enum_<TrialSequence::Order>(sequence, "Order")
      .value("SEQUENTIAL", TrialSequence::SEQUENTIAL)
      .value("RANDOM", TrialSequence::RANDOM)
      .value("FULL_RANDOM", TrialSequence::FULL_RANDOM)
      .export_values();
  sequence.def(py::init<size_t, int, TrialSequence::Order, uint32_t>(), py::arg("conditions"), py::arg("repetitions"),
               py::arg("order"), py::arg("seed"))
      .def("size", &TrialSequence::size)
      .def("__len__", &TrialSequence::size)
      .def("condition", &TrialSequence::condition, py::arg("trial"))
      .def("__getitem__", &TrialSequence::condition);

  py::class_<Staircase> staircase(m, "Staircase", "The n-up/m-down staircase.");
  // This has to come before the constructor below: its default for stepType is turned into a
  // Python object while the binding is being defined, and that fails during import if StepType is
  // not yet registered.
  py::enum_<Staircase::StepType>(staircase, "StepType")
      .value("LINEAR", Staircase::LINEAR)
      .value("LOG10", Staircase::LOG10)
      .value("DECIBEL", Staircase::DECIBEL)
      .export_values();
  staircase
      .def(py::init([](double start, std::vector<double> steps, int up, int down, Staircase::StepType stepType,
                       double minimum, double maximum, int reversals, int minimumTrials, bool initialOneUpOneDown) {
             // The arguments are gathered into one Settings, so the staircase is built once from
             // the complete set. They are keyword-only in Python, which keeps this long run of
             // numbers from being mixed up. A new setting needs three matching edits: the lambda's
             // parameter list, an assignment here and a py::arg in the same position.
             Staircase::Settings s;
             s.start = start;
             // The vector was already made from the Python list for this call, so it can be moved,
             // and later changes to the list do not reach the staircase.
             s.steps = std::move(steps);
             s.up = up;
             s.down = down;
             s.stepType = stepType;
             // The defaults for the two limits are -HUGE_VAL and HUGE_VAL, infinities in IEEE
             // arithmetic, so without arguments no finite intensity lies outside them.
             s.minimum = minimum;
             s.maximum = maximum;
             s.reversals = reversals;
             s.minimumTrials = minimumTrials;
             s.initialOneUpOneDown = initialOneUpOneDown;
             // Ownership passes through the unique_ptr to the Python object. An exception from the
             // Staircase constructor reaches Python as an exception, and no half-made object is
             // left behind.
             return std::make_unique<Staircase>(s);
           }),
           py::kw_only(), py::arg("start") = 0.0, py::arg("steps") = std::vector<double>{1}, py::arg("up") = 1,
           py::arg("down") = 3, py::arg("stepType") = Staircase::LINEAR, py::arg("minimum") = -HUGE_VAL,
           py::arg("maximum") = HUGE_VAL, py::arg("reversals") = 8, py::arg("minimumTrials") = 0,
           py::arg("initialOneUpOneDown") = true)
      .def("intensity", &Staircase::intensity)
      .def("next", &Staircase::next, "The intensity to test next (intensity()), for the adaptive loop.")
      .def("update", &Staircase::update, py::arg("tested"), py::arg("correct"),
           "Records the answer to the intensity tested, which must be next()'s; raises otherwise.")
      .def("respond", &Staircase::respond, py::arg("correct"))
      .def("finished", &Staircase::finished)
      .def("trials", &Staircase::trials)
      .def("reversalIntensities", &Staircase::reversalIntensities)
      .def("threshold", &Staircase::threshold, py::arg("lastReversals"));

  // NaN marks guess and guessSd as not given: a call that omits them hands NaN to Quest instead of
  // a plausible-looking number. NaN is unequal even to itself, so it has to be detected with isnan
  // and not with ==.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  py::class_<Quest>(m, "Quest", "QUEST (Watson and Pelli 1983) with King-Smith's recommended next intensity.")
      .def(py::init([](double guess, double guessSd, double pThreshold, double beta, double delta, double gamma,
                       double grain, double range, int maxTrials) {
             // The same pattern as for Staircase: keyword-only arguments copied into one Settings.
             // The order of the py::arg entries must follow the lambda's parameters, because
             // nearly all are doubles and a swap would compile without complaint.
             Quest::Settings s;
             s.guess = guess;
             s.guessSd = guessSd;
             s.pThreshold = pThreshold;
             s.beta = beta;
             s.delta = delta;
             s.gamma = gamma;
             s.grain = grain;
             s.range = range;
             // With the default 0, finished() stays false, so a script that loops on it must
             // either pass a maximum or stop by a rule of its own, such as a small enough sd().
             s.maxTrials = maxTrials;
             return std::make_unique<Quest>(s);
           }),
           py::kw_only(), py::arg("guess") = nan, py::arg("guessSd") = nan, py::arg("pThreshold") = 0.82,
           py::arg("beta") = 3.5, py::arg("delta") = 0.01, py::arg("gamma") = 0.5, py::arg("grain") = 0.01,
           py::arg("range") = 5.0, py::arg("maxTrials") = 0,
           "maxTrials: finished() once that many trials have been run; 0: never.")
      .def("update", &Quest::update, py::arg("intensity"), py::arg("response"))
      .def("next", &Quest::next, "The recommended next intensity (quantile()), for the adaptive loop.")
      .def("finished", &Quest::finished, "Whether maxTrials trials have been run (never, when it is 0).")
      .def("quantile", py::overload_cast<>(&Quest::quantile, py::const_))
      .def("quantile", py::overload_cast<double>(&Quest::quantile, py::const_), py::arg("order"))
      .def("mean", &Quest::mean)
      .def("mode", &Quest::mode)
      .def("sd", &Quest::sd)
      .def("trials", &Quest::trials)
      .def("quantileOrder", &Quest::quantileOrder);

  // Stimuli are handled by index: next() returns one, stimulus(index) gives the values to show,
  // and update() wants the same index back together with the outcome, not the stimulus values.
  py::class_<QuestPlus>(m, "QuestPlus", "QUEST+ (Watson 2017): the next stimulus minimises the expected entropy.")
      .def(py::init([](std::vector<std::vector<double>> stimuli, std::vector<std::vector<double>> parameters,
                       int outcomes, const py::function& likelihood, std::vector<double> prior) {
             // The callable is captured by reference, which holds only while this constructor call
             // runs. That suffices because the likelihood is tabulated during construction; if
             // QuestPlus were changed to call it later, the capture would have to be by value, or
             // it would refer to an argument that is gone.
             QuestPlus::Likelihood f = [&likelihood](int outcome, const std::vector<double>& s,
                                                     const std::vector<double>& p) {
               // Each call turns the stimulus and parameter vectors into new Python lists and
               // needs a number back. An exception raised in the Python function, or a result that
               // cannot be cast to double, ends the construction and is raised to the caller.
               return likelihood(outcome, s, p).cast<double>();
             };
             return std::make_unique<QuestPlus>(std::move(stimuli), std::move(parameters), outcomes, f,
                                                std::move(prior));
           }),
           py::arg("stimuli"), py::arg("parameters"), py::arg("outcomes"), py::arg("likelihood"),
           py::arg("prior") = std::vector<double>{},
           "likelihood(outcome, stimulus, parameters) is tabulated once, here.")
      .def_static("weibull", &QuestPlus::weibull, py::arg("contrastsDb"), py::arg("thresholds"), py::arg("slopes"),
                  py::arg("guesses"), py::arg("lapses"))
      .def("next", &QuestPlus::next, "Index of the stimulus to test next.")
      .def("expectedEntropy", &QuestPlus::expectedEntropy, py::arg("stimulusIndex"))
      .def("stimulus", &QuestPlus::stimulus, py::arg("index"))
      .def("update", &QuestPlus::update, py::arg("stimulusIndex"), py::arg("outcome"))
      .def("setMaxTrials", &QuestPlus::setMaxTrials, py::arg("maxTrials"),
           "The number of updates after which finished() is true (0, the default: never); raises below 0.")
      .def("finished", &QuestPlus::finished, "Whether maxTrials updates have been made (never without a maximum).")
      .def("trials", &QuestPlus::trials, "The number of updates so far.")
      .def("mode", &QuestPlus::mode)
      .def("mean", &QuestPlus::mean)
      .def("posterior", [](const QuestPlus& q) {
        const auto& p = q.posterior();
        // Built from a pointer without an owner object, the NumPy array copies the data. It is a
        // snapshot: a later update() does not change it, and it stays valid after the QuestPlus
        // object is gone.
        return py::array_t<double>(static_cast<py::ssize_t>(p.size()), p.data());
      })
      .def("parameters", &QuestPlus::parameters)
      .def("stimulusCount", &QuestPlus::stimulusCount)
      .def("outcomes", &QuestPlus::outcomes);

  // A script sets cells by column name and calls commit() to write them as a row. The overloads of
  // set and setMeta are registered as bool, long long, double and string, and that order matters:
  // pybind11 takes the first match, and a Python bool is also an int, so with long long first True
  // would be stored as a number. An int such as 5 passes over bool in the first, strict round and
  // lands on long long; 5.0 is refused there and goes to double.
  py::class_<DataFile> dataFile(m, "DataFile",
                       "A session's data file: a CSV file of declared columns written one committed row at a time, "
                       "with a JSON record beside it. Use it in a with-statement: it closes as \"completed\", or "
                       "\"error\" when an exception leaves the block.");
  // Both this enum and plain text can be given to close(): close(DataFile.ENDING_ESCAPE) and
  // close("escape") choose different overloads, and endingText() translates the first form into
  // the record's text.
  py::enum_<DataFile::Ending>(dataFile, "Ending", "How a session ended, as the record writes it.")
      .value("ENDING_COMPLETED", DataFile::ENDING_COMPLETED)
      .value("ENDING_ESCAPE", DataFile::ENDING_ESCAPE)
      .value("ENDING_ERROR", DataFile::ENDING_ERROR)
      .value("ENDING_SIGNAL", DataFile::ENDING_SIGNAL)
      .export_values();
  // __enter__ returns the object itself, not a copy: pybind11 finds the wrapper already registered
  // for that address, so the name bound by the with-statement is the same Python object that
  // __exit__ closes.
  dataFile.def(py::init<const std::string&, const std::vector<std::string>&>(), py::arg("name"), py::arg("columns"))
      .def("__enter__", [](DataFile& d) -> DataFile& { return d; }, py::return_value_policy::reference)
      .def("__exit__",
           [](DataFile& d, const py::object& type, const py::object&, const py::object&) {
             // A file the block has already closed is left alone, so an explicit close("escape")
             // inside it keeps its own ending. Python passes None as the type when no exception
             // left the block; KeyboardInterrupt and SystemExit have a type as well and count as
             // "error". Returning nothing gives Python None, so the exception goes on to the
             // caller.
             if (d.isOpen()) d.close(type.is_none() ? "completed" : "error");
           })
      .def("set", py::overload_cast<const std::string&, bool>(&DataFile::set), py::arg("column"), py::arg("value"),
           py::return_value_policy::reference_internal)
      .def("set", py::overload_cast<const std::string&, long long>(&DataFile::set), py::arg("column"),
           py::arg("value"), py::return_value_policy::reference_internal)
      .def("set", py::overload_cast<const std::string&, double>(&DataFile::set), py::arg("column"), py::arg("value"),
           py::return_value_policy::reference_internal)
      .def("set", py::overload_cast<const std::string&, const std::string&>(&DataFile::set), py::arg("column"),
           py::arg("value"), py::return_value_policy::reference_internal, "Sets a cell of the row being built.")
      .def("commit", &DataFile::commit, "Writes the row with one write, and starts an empty one.")
      .def("setMeta", py::overload_cast<const std::string&, bool>(&DataFile::setMeta), py::arg("key"), py::arg("value"))
      .def("setMeta", py::overload_cast<const std::string&, long long>(&DataFile::setMeta), py::arg("key"),
           py::arg("value"))
      .def("setMeta", py::overload_cast<const std::string&, double>(&DataFile::setMeta), py::arg("key"),
           py::arg("value"))
      .def("setMeta", py::overload_cast<const std::string&, const std::string&>(&DataFile::setMeta), py::arg("key"),
           py::arg("value"), "Sets a key of the record's meta (text, number or bool), written to the record at once.")
      .def("addSeed", &DataFile::addSeed, py::arg("seed"))
      .def("setDurable", &DataFile::setDurable, py::arg("durable"))
      .def("close", py::overload_cast<>(&DataFile::close))
      .def("close", py::overload_cast<DataFile::Ending>(&DataFile::close), py::arg("ending"),
           "Closes recording how the session ended.")
      .def("close", py::overload_cast<const std::string&>(&DataFile::close), py::arg("ending"),
           "Closes recording the ending \"completed\", \"escape\", \"error\" or \"signal\".")
      .def_static("endingText", &DataFile::endingText, py::arg("ending"), "The record's text for an ending.")
      .def("isOpen", &DataFile::isOpen)
      .def("path", &DataFile::path)
      .def("metadataPath", &DataFile::metadataPath)
      .def("frameLogPath", &DataFile::frameLogPath)
      .def("rows", &DataFile::rows)
      .def("ms", &DataFile::ms, py::arg("t"))
      .def("openTime", &DataFile::openTime);
}

}  // namespace OculomataPython
