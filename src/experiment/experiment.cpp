// The experiment handler: loops over conditions that nest, one row per trial.
#include "experiment/experiment.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <random>

#include "core/exception.h"
#include "experiment/data_file_state.h"
#include "experiment/session_end.h"
#include "process/arguments.h"

namespace Oculomata {

namespace {
// Runs nested loops over conditions and writes their trials as rows of one data file. Declaring a
// loop adds its columns and records its seed; iterating it builds a fresh order, puts the loop on
// the experiment's list of active loops and steps one reused Trial through that order. Cells set
// through a trial or the experiment land in the single row being built, whichever loop is running.
// A row is committed when a trial ends or on request, with the position and condition values of
// the active loops filled in. Every loop must therefore be declared before the first row fixes the
// header.
constexpr const char* kTitle = "EXPERIMENT ERROR";

[[noreturn]] void fail(const std::string& message) { throw Exception(typeid(Experiment), kTitle, message); }

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// The four columns a loop names after itself.
std::vector<std::string> indexColumns(const std::string& loop) {
  return {loop + ".thisRepN", loop + ".thisTrialN", loop + ".thisN", loop + ".thisIndex"};
}

// The experiment's columns after the one that names the active loops.
std::vector<std::string> withLoops(const std::vector<std::string>& columns) {
  std::vector<std::string> all{"loops"};
  all.insert(all.end(), columns.begin(), columns.end());
  return all;
}

bool isEnding(const std::string& ending) {
  return ending == "completed" || ending == "escape" || ending == "error" || ending == "signal";
}
}  // namespace

// Checks the text first, so a wrong ending throws while the files are still open. The files are
// closed before the throw, so they carry this ending rather than the "error" that a DataFile
// destroyed during unwinding would record.
void endSession(const std::string& ending) {
  if (!isEnding(ending))
    throw Exception(typeid(SessionEnd), kTitle,
                    "the ending " + quoted(ending) + " is not one of \"completed\", \"escape\", \"error\", \"signal\"");
  OpenDataFiles::closeEvery(ending.c_str());
  throw SessionEnd{ending};
}

// Trial

const std::string& Trial::text(const std::string& column) const {
  // Without conditions the loop still runs its repeats, but condition_ then points at no row of
  // the table, so reading is refused here.
  if (loop_->conditions_.size() == 0) fail("the loop " + quoted(loop_->name_) + " has no conditions to read " + quoted(column) + " from");
  return loop_->conditions_.text(condition_, column);
}

double Trial::number(const std::string& column) const {
  if (loop_->conditions_.size() == 0) fail("the loop " + quoted(loop_->name_) + " has no conditions to read " + quoted(column) + " from");
  return loop_->conditions_.number(condition_, column);
}

size_t Trial::count() const { return loop_->size(); }
const std::string& Trial::loopName() const { return loop_->name_; }

// Goes through Experiment::set, so the cell joins the one shared row and marks it dirty. A cell
// set on an outer trial before its inner loop starts goes into the inner loop's first row only, as
// each commit starts an empty row.
Trial& Trial::set(const std::string& column, double value) { return loop_->experiment_.set(column, value), *this; }
Trial& Trial::set(const std::string& column, int value) { return loop_->experiment_.set(column, value), *this; }
Trial& Trial::set(const std::string& column, long value) { return loop_->experiment_.set(column, value), *this; }
Trial& Trial::set(const std::string& column, long long value) { return loop_->experiment_.set(column, value), *this; }
Trial& Trial::set(const std::string& column, bool value) { return loop_->experiment_.set(column, value), *this; }
Trial& Trial::set(const std::string& column, const std::string& value) {
  return loop_->experiment_.set(column, value), *this;
}
Trial& Trial::set(const std::string& column, const char* value) { return loop_->experiment_.set(column, value), *this; }

// Loop

Loop::Loop(Experiment& experiment, std::string name, Conditions conditions, int repeats, TrialSequence::Order method,
           uint32_t seed)
    : experiment_(experiment),
      name_(std::move(name)),
      conditions_(std::move(conditions)),
      repeats_(repeats),
      method_(method),
      seed_(seed),
      trial_(*this) {}

// An empty table counts as one condition: no conditions with 5 repeats give 5 trials, 4 conditions
// with 5 repeats give 20, and 0 repeats give 0.
size_t Loop::size() const { return std::max<size_t>(conditions_.size(), 1) * static_cast<size_t>(repeats_); }

Trial& Loop::Iterator::operator*() const { return loop_->trial_; }

Loop::Iterator& Loop::Iterator::operator++() {
  // Clearing loop_ at the end makes the iterator equal to a finished one and keeps its destructor
  // from calling leave(). If advance() throws, loop_ stays set and the destructor takes the loop
  // off the active list.
  if (loop_ && !loop_->advance()) loop_ = nullptr;
  return *this;
}

// loop_ is still set here only when the iteration stopped early, by a break, a return or an
// exception.
Loop::Iterator::~Iterator() {
  if (loop_) loop_->leave();
}

Loop::Iterator Loop::begin() {
  // A loop has one trial_ and one order_, so a second iteration inside the first would overwrite
  // the position of the outer one.
  if (active_) fail("the loop " + quoted(name_) + " is iterated again inside itself");
  // Each pass gets its own order, reproducible from the recorded seed: with seed 7 the passes use
  // 7, 8, 9. The sum wraps around as unsigned arithmetic, and a pass with no repeats counts too.
  const uint32_t seed = seed_ + static_cast<uint32_t>(passes_);
  ++passes_;
  if (repeats_ == 0) return end();
  order_ = std::make_unique<TrialSequence>(std::max<size_t>(conditions_.size(), 1), repeats_, method_, seed);
  active_ = true;
  // The count is kept rather than tested against zero, so that a loop run while another exception
  // is already unwinding can still tell a break from an exception of its own.
  uncaught_ = std::uncaught_exceptions();
  experiment_.active_.push_back(this);
  enter(0);
  return Iterator(this);
}

// Places the trial at position n of the order. With 3 conditions, n = 7 is repetition 2, trial 1
// within it. The row count noted here lets the end of the trial tell whether anything was
// committed during it.
void Loop::enter(size_t n) {
  const size_t perRepetition = std::max<size_t>(conditions_.size(), 1);
  trial_.n_ = n;
  trial_.repetition_ = static_cast<int>(n / perRepetition);
  trial_.trialN_ = n % perRepetition;
  trial_.condition_ = order_->condition(n);
  rowsAtTrialStart_ = experiment_.data_.rows();
}

// Ends the current trial, then enters the next or finishes the loop. The row must be written
// first, while trial_ and the active list still describe the trial that ended.
bool Loop::advance() {
  // The innermost loop writes every trial; an outer one only what its own cells add.
  if (experiment_.data_.rows() == rowsAtTrialStart_ || experiment_.dirty_) experiment_.commitRow();
  if (trial_.n_ + 1 >= order_->size()) {
    finish();
    return false;
  }
  enter(trial_.n_ + 1);
  return true;
}

void Loop::leave() {
  // An exception left the body: the unfinished trial gets no row. After endSession() the files are
  // closed already, so a commit would fail.
  if (std::uncaught_exceptions() > uncaught_) {
    finish();
    return;
  }
  // A break: the trial is over as if the loop had moved on. A destructor cannot throw: a
  // failure is said on standard error.
  try {
    if (experiment_.data_.rows() == rowsAtTrialStart_ || experiment_.dirty_) experiment_.commitRow();
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n", e.to_s().c_str());
  } catch (...) {
    std::fprintf(stderr, "Oculomata: the last row of the loop \"%s\" could not be written.\n", name_.c_str());
  }
  finish();
}

void Loop::finish() {
  auto& active = experiment_.active_;
  // Removes this loop by value, wherever it stands in the list, so later rows no longer carry its
  // columns.
  active.erase(std::remove(active.begin(), active.end(), this), active.end());
  active_ = false;
}

// Experiment

Experiment::Experiment(const std::string& name, const std::vector<std::string>& columns)
    : data_(name, withLoops(columns)) {}

Experiment::~Experiment() = default;

Loop& Experiment::loop(const std::string& name, const Conditions& conditions, int repeats, TrialSequence::Order method,
                       uint32_t seed) {
  if (!isValidId(name))
    fail("the loop name " + quoted(name) + " is not valid: it must be 1 to 64 ASCII letters, digits, '-' and '_'");
  if (repeats < 0) fail("the loop " + quoted(name) + " has " + std::to_string(repeats) + " repeats");
  std::vector<std::string> wanted = conditions.names();
  for (const std::string& c : indexColumns(name)) wanted.push_back(c);
  const std::vector<std::string> have = data_.columns();
  // Looks for missing columns before anything is changed, so the error can name the loop. A loop
  // declared after rows exist is accepted if all its columns are already there.
  for (const std::string& c : wanted) {
    if (std::find(have.begin(), have.end(), c) != have.end()) continue;
    if (data_.rows() > 0)
      fail("the loop " + quoted(name) + " needs the column " + quoted(c) + ", which \"" + data_.path() +
           "\" lacks: declare every loop before the first row is written");
  }
  data_.addColumns(wanted);
  // Widened to long long because a 32-bit unsigned seed can exceed int.
  data_.setMeta(name + ".seed", static_cast<long long>(seed));
  data_.addSeed(seed);
  // Held by pointer, so the returned reference stays valid when further loops are added.
  loops_.push_back(std::unique_ptr<Loop>(new Loop(*this, name, conditions, repeats, method, seed)));
  return *loops_.back();
}

Loop& Experiment::loop(const std::string& name, const Conditions& conditions, int repeats, TrialSequence::Order method) {
  std::random_device source;
  // The drawn seed is passed on to the other overload, which records it, so a random order can be
  // repeated.
  return loop(name, conditions, repeats, method, static_cast<uint32_t>(source()));
}

template <class T>
void Experiment::setCell(const std::string& column, T value) {
  // Set before dirty_, so a column that is refused throws without marking the row as having
  // something to write.
  data_.set(column, value);
  dirty_ = true;
}

Experiment& Experiment::set(const std::string& column, double value) { return setCell(column, value), *this; }
Experiment& Experiment::set(const std::string& column, int value) { return setCell(column, value), *this; }
Experiment& Experiment::set(const std::string& column, long value) { return setCell(column, value), *this; }
Experiment& Experiment::set(const std::string& column, long long value) { return setCell(column, value), *this; }
Experiment& Experiment::set(const std::string& column, bool value) { return setCell(column, value), *this; }
Experiment& Experiment::set(const std::string& column, const std::string& value) {
  return setCell(column, value), *this;
}
Experiment& Experiment::set(const std::string& column, const char* value) { return setCell(column, value), *this; }

// Writes a row in the middle of a trial. The trial's end then adds another only if more cells were
// set afterwards.
void Experiment::nextEntry() { commitRow(); }

// Fills in the loop columns and commits. For a loop "trial" inside "block" the "loops" cell is
// "block/trial"; outside any loop it is empty. These cells go straight to data_, not through
// setCell().
void Experiment::commitRow() {
  std::string loops;
  for (const Loop* l : active_) loops += (loops.empty() ? "" : "/") + l->name_;
  data_.set("loops", loops);
  for (const Loop* l : active_) {
    const auto columns = indexColumns(l->name_);
    const Trial& t = l->trial_;
    data_.set(columns[0], t.repetition())
        .set(columns[1], static_cast<long long>(t.trialInRepetition()))
        .set(columns[2], static_cast<long long>(t.index()))
        .set(columns[3], static_cast<long long>(t.condition()));
    if (l->conditions_.size() == 0) continue;
    // Loops are visited from outermost to innermost, so where two share a condition column the
    // inner value stands. It also replaces a value the program set in that column.
    for (const std::string& c : l->conditions_.names()) data_.set(c, l->conditions_.text(t.condition(), c));
  }
  data_.commit();
  // Reached only when the commit succeeded; after a failed one the row still counts as unwritten.
  dirty_ = false;
}

void Experiment::abort(const std::string& ending) { endSession(ending); }

}  // namespace Oculomata
