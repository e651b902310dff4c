#pragma once
// The experiment handler: a session's data file, filled one row per trial by loops over
// conditions that nest (blocks of trials, practice then the main part), as PsychoPy's
// ExperimentHandler and TrialHandler do.
//
//   Experiment exp("stroop", {"response", "rt_ms", "correct"});
//   Conditions conditions = Conditions::load("stroop.csv");
//   for (Trial& block : exp.loop("blocks", Conditions(), 2, TrialSequence::SEQUENTIAL, 1)) {
//     for (Trial& trial : exp.loop("trials", conditions, 1, TrialSequence::RANDOM, 7)) {
//       ... trial.text("word") ...
//       trial.set("response", "left").set("rt_ms", 512.5);
//     }  // moving on writes the trial's row
//   }
//
// The row. Each row holds `loops`, the names of the loops active when it was written, outer
// first, joined by '/' ("blocks/trials"); the experiment's own columns (declared at
// construction, set with set()); then, for every loop active when it is written, the loop's condition columns (the
// loops' columns by name: loops sharing a name share a column; an inner loop's cell wins
// over an outer loop's of the same name) and four columns named after the loop, as
// PsychoPy names them: `<loop>.thisRepN` (the repetition, from 0), `<loop>.thisTrialN` (the
// trial within the repetition, from 0), `<loop>.thisN` (the trial within the pass, from 0)
// and `<loop>.thisIndex` (the condition's row in its table, from 0). A loop not active for a
// row leaves its cells empty, so a practice row is told from a main one by which loop's
// columns it fills.
//
// The header. The data file opens with the experiment (its record says "running" from
// then on) and the header widens with each loop declared while no row is written yet;
// declare every loop, or at least one of each name, before the first row is written (the
// first trial's end). A loop declared later whose columns are all there already (a loop of
// the same name again, for the next block) is fine; one that needs a new column throws.
//
// When rows are written. When a loop moves on from a trial, the trial's row is written if
// no inner loop wrote a row during it (it is the innermost loop), or if cells were set
// since the last row (an outer loop's own cells: a block's rating, say). A `break` out of a
// loop counts as moving on; an exception unwinding through it (endSession() among them)
// writes nothing.
//
// Seeds. Pass p (from 0) of a loop, each time its iteration starts again, takes its order
// from TrialSequence(conditions, repeats, method, seed + p) (modulo 2^32), so the whole
// session replays from the seeds. Each loop's seed is recorded at its declaration as the
// meta key "<loop>.seed" (a number; the last declaration of a name wins) and in "seeds".
//
// Ending. abort() closes the data file with the ending and throws SessionEnd (session_end.h),
// which the framework's entry catches quietly; the destructor closes it as DataFile's does.
//
// Main thread only, like DataFile.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "experiment/conditions.h"
#include "experiment/data_file.h"
#include "experiment/trial_sequence.h"

namespace Oculomata {

class Experiment;
class Loop;

// One trial of a loop: its condition's cells, its place, and the experiment's cells.
class Trial {
public:
  // The cell of this trial's condition as text; throws for a column the conditions lack.
  const std::string& text(const std::string& column) const;
  // The cell as a number, as Conditions::number reads it; throws as it does.
  double number(const std::string& column) const;
  // Sets a cell of the experiment's own columns in the row being built (DataFile::set's
  // overloads and errors).
  Trial& set(const std::string& column, double value);
  Trial& set(const std::string& column, int value);
  Trial& set(const std::string& column, long value);
  Trial& set(const std::string& column, long long value);
  Trial& set(const std::string& column, bool value);
  Trial& set(const std::string& column, const std::string& value);
  Trial& set(const std::string& column, const char* value);
  // The repetition, from 0 (`thisRepN`).
  int repetition() const { return repetition_; }
  // The trial within its repetition, from 0 (`thisTrialN`).
  size_t trialInRepetition() const { return trialN_; }
  // The trial within the pass, from 0 (`thisN`).
  size_t index() const { return n_; }
  // The condition's row in the loop's table, from 0 (`thisIndex`).
  size_t condition() const { return condition_; }
  // The trials in the pass (conditions × repeats).
  size_t count() const;
  // Whether this is the pass's last trial.
  bool isLast() const { return n_ + 1 == count(); }
  // The loop's name.
  const std::string& loopName() const;

private:
  friend class Loop;
  explicit Trial(Loop& loop) : loop_(&loop) {}
  Loop* loop_;
  int repetition_ = 0;
  size_t trialN_ = 0, n_ = 0, condition_ = 0;
};

// A loop over conditions; iterate it with a range-for, which yields its Trials. Made by
// Experiment::loop, which keeps it.
class Loop {
public:
  // The range-for's iterator: moving it on writes the trial's row.
  class Iterator {
  public:
    // The trial under way.
    Trial& operator*() const;
    // Moves on: writes the trial's row and starts the next trial, or ends the loop.
    Iterator& operator++();
    // Whether the loop is still under way (compared with the end).
    bool operator!=(const Iterator& other) const { return loop_ != other.loop_; }
    // Leaving the loop early (break) counts as moving on; while an exception unwinds, nothing is written.
    ~Iterator();
    Iterator(Iterator&& other) noexcept : loop_(other.loop_) { other.loop_ = nullptr; }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    Iterator& operator=(Iterator&&) = delete;

  private:
    friend class Loop;
    explicit Iterator(Loop* loop) : loop_(loop) {}
    Loop* loop_;  // null at the end
  };

  // Starts a pass (the order from seed + pass); throws while the loop is already active.
  Iterator begin();
  // The end of the pass.
  Iterator end() { return Iterator(nullptr); }
  // The loop's name.
  const std::string& name() const { return name_; }
  // Its conditions (a table with no rows counts as one empty condition).
  const Conditions& conditions() const { return conditions_; }
  // Its seed, as declared.
  uint32_t seed() const { return seed_; }
  // The passes started so far.
  int passes() const { return passes_; }
  // The trials of a pass: conditions × repeats.
  size_t size() const;

  Loop(const Loop&) = delete;
  Loop& operator=(const Loop&) = delete;

private:
  friend class Experiment;
  friend class Trial;
  Loop(Experiment& experiment, std::string name, Conditions conditions, int repeats, TrialSequence::Order method,
       uint32_t seed);
  // Writes the trial's row when it is due, then steps; false at the end of the pass.
  bool advance();
  // Ends the pass early: a break (the row is written when due) or an exception (it is not).
  void leave();
  // Sets the trial to the order's entry n.
  void enter(size_t n);
  // Ends the pass, the loop no longer active.
  void finish();

  Experiment& experiment_;
  std::string name_;
  Conditions conditions_;
  int repeats_;
  TrialSequence::Order method_;
  uint32_t seed_;
  int passes_ = 0;
  std::unique_ptr<TrialSequence> order_;
  Trial trial_;
  bool active_ = false;
  long rowsAtTrialStart_ = 0;
  int uncaught_ = 0;  // exceptions unwinding when the pass began
};

// A session's data file and its loops: each trial's row holds every active loop's columns.
class Experiment {
public:
  // Opens the data file name (DataFile's rules) with the experiment's own columns.
  explicit Experiment(const std::string& name, const std::vector<std::string>& columns = {});
  // Closes the data file as DataFile's destructor does.
  ~Experiment();
  Experiment(const Experiment&) = delete;
  Experiment& operator=(const Experiment&) = delete;

  // Declares a loop over conditions, repeated repeats times (0: no trials) in the method's
  // order from seed; the header widens with its columns while no row is written (see above).
  // Throws for a bad name (1 to 64 letters, digits, '-' and '_'), repeats below 0, or a
  // column that can no longer be added. The loop lives as long as the experiment.
  Loop& loop(const std::string& name, const Conditions& conditions, int repeats, TrialSequence::Order method,
             uint32_t seed);
  // The same with a seed drawn from the system's random source (recorded all the same).
  Loop& loop(const std::string& name, const Conditions& conditions, int repeats = 1,
             TrialSequence::Order method = TrialSequence::RANDOM);

  // Sets a cell of the experiment's own columns in the row being built (DataFile::set's
  // overloads and errors).
  Experiment& set(const std::string& column, double value);
  Experiment& set(const std::string& column, int value);
  Experiment& set(const std::string& column, long value);
  Experiment& set(const std::string& column, long long value);
  Experiment& set(const std::string& column, bool value);
  Experiment& set(const std::string& column, const std::string& value);
  Experiment& set(const std::string& column, const char* value);
  // Writes the row being built now, with the active loops' cells.
  void nextEntry();

  // Ends the session: every open data file is closed recording ending ("escape" unless
  // told; "completed", "error" or "signal" too), then SessionEnd is thrown, which the
  // framework's entry catches quietly (status 0). The trial under way is not written.
  [[noreturn]] void abort(const std::string& ending = "escape");

  // The data file.
  DataFile& data() { return data_; }

private:
  friend class Loop;
  friend class Trial;
  // Writes a row with the active loops' cells.
  void commitRow();
  template <class T>
  void setCell(const std::string& column, T value);

  DataFile data_;
  std::vector<std::unique_ptr<Loop>> loops_;
  std::vector<Loop*> active_;  // outermost first
  bool dirty_ = false;         // cells set since the last row
};

}  // namespace Oculomata
